#include "check/run.h"

#include <algorithm>

#include "pipeline/level_pipeline.h"
#include "support/text.h"
#include "support/version.h"

namespace krovane::check {

Run::Run(ReportSink& sink, unsigned workers, const LevelFiling& filing, FormPlan plan)
    : sink_(sink), workers_(workers), filing_(filing), plan_(std::move(plan)) {}

namespace {

bool isOption(const std::string& argument) {
    return argument == "-*" || argument == "-1" || argument == "-0";
}

// The files of a walk, in walk order.
std::vector<std::string> filesOf(const std::vector<walk::WalkEvent>& events) {
    std::vector<std::string> files;
    for (const walk::WalkEvent& event : events) {
        if (event.kind == walk::WalkEvent::Kind::File) files.push_back(event.path);
    }
    return files;
}

}  // namespace

bool Run::execute(const std::vector<std::string>& arguments) {
    sink_.write("Krovane duplicate level search.\n");
    sink_.write(support::VERSION_LINE);
    sink_.write("\n");
    if (arguments.empty()) {
        sink_.write("\noptions: '-*' = show all matches.\n");
        sink_.write("         '-1' = stop tests after first match.\n");
        sink_.write("         '-0' = do not show unique levels.\n\n");
    }

    takeCensus(arguments);
    if (!walk("Collections")) return false;
    filing_.finishLibrary(globalIndex_, std::max(workers_, 1u));
    settleCheckedForms();
    formStatistics_.libraryIndexed = globalIndex_.count();
    const auto total =
        static_cast<unsigned>(formStatistics_.libraryIndexed + formStatistics_.libraryLeftOut);
    std::string text;
    support::appendFormat(text, "\nTotal number of levels: %u\n", total);
    if (total == 0) {
        text += "\n\nNo levels found!\nPlease put some levels in Collections directory!\n";
    }
    sink_.write(text);

    showUniqueLevels_ = true;
    checkPhase_ = true;
    for (const std::string& argument : arguments) {
        if (!isOption(argument)) {
            if (!walk(argument)) return false;
        } else if (argument == "-*") {
            showAllMatches_ = true;
        } else if (argument == "-1") {
            showAllMatches_ = false;
        } else {
            showUniqueLevels_ = false;
        }
    }
    return sink_.good();
}

// The checked files are walked here without a word: their messages come
// when they are walked again in their turn.
void Run::takeCensus(const std::vector<std::string>& arguments) {
    if (plan_.choice == FormPlan::Choice::Every) return;
    std::vector<walk::WalkEvent> events;
    walk::PathWalker walker;
    for (const std::string& argument : arguments) {
        if (!isOption(argument)) walker.walkPath(argument, events);
    }
    census_.emplace(filesOf(events), workers_, plan_.invariant);
    formStatistics_.checkedReadFirst = true;
}

void Run::settleCheckedForms() {
    if (!census_) return;
    std::vector<canonical::LayoutInvariant> shared = std::move(indexedInvariants_);
    const std::vector<canonical::LayoutInvariant>& repeated =
        census_->repeatedWithinFiles().values();
    shared.insert(shared.end(), repeated.begin(), repeated.end());
    checkedForms_ = pipeline::InvariantSet::of(std::move(shared));
    const std::vector<std::string>& files = census_->files();
    for (std::size_t f = 0; plan_.fromPlans && f < files.size(); ++f) {
        std::optional<pipeline::FilePlan> plan = census_->takePlan(f, checkedForms_);
        if (plan) checkedPlans_.try_emplace(files[f], std::move(*plan));
    }
    census_.reset();
}

bool Run::walk(const std::string& path) {
    std::vector<walk::WalkEvent> events;
    walker_.walkPath(path, events);
    return processWalk(events);
}

// Messages and file reports come out in walk order, while the levels are
// read, and their canonical forms and library matches worked out, on other
// threads. Everything that depends on a file's earlier levels happens here,
// in level order, so the report never depends on the number of threads.
bool Run::processWalk(const std::vector<walk::WalkEvent>& events) {
    MatchSettings settings{checkPhase_, showAllMatches_, showUniqueLevels_};
    if (formStatistics_.checkedReadFirst) {
        settings.formsWhere = checkPhase_ ? &checkedForms_ : &census_->every();
        settings.invariant = &plan_.invariant;
    }
    std::vector<std::string> files = filesOf(events);
    // A walk that found no file needs no threads.
    const unsigned workers = files.empty() ? 0 : workers_;
    pipeline::ReadOptions options;
    if (checkPhase_ && formStatistics_.checkedReadFirst) {
        for (const std::string& file : files) {
            const auto plan = checkedPlans_.find(file);
            options.plans.push_back(plan == checkedPlans_.end() ? nullptr : &plan->second);
        }
    }
    // The library index is only read while workers run: in the check phase
    // it is complete, and in the library phase entries enter it here, on
    // this thread, while the workers never look at it.
    const index::LevelIndex& globalIndex = globalIndex_;
    pipeline::LevelPipeline pipeline(
        std::move(files),
        [&settings, &globalIndex](pipeline::PreparedLevel& level,
                                  canonical::CanonicalWorkspace& workspace) {
            prepareLevel(level, settings, globalIndex, workspace);
        },
        workers, std::move(options));
    for (const walk::WalkEvent& event : events) {
        if (event.kind != walk::WalkEvent::Kind::File) {
            sink_.message(walk::walkMessage(event));
            if (!sink_.good()) return false;
            continue;
        }
        deliver(matchFile(event.path, settings, pipeline));
        if (!sink_.good()) return false;
    }
    return true;
}

FileReport Run::matchFile(const std::string& path, const MatchSettings& settings,
                          pipeline::LevelPipeline& pipeline) {
    // Library entries enter the index as the file's levels come, under
    // a collection name the index keeps once per file.
    const std::string* keptName = nullptr;
    LibraryEntries references;
    if (!settings.checkPhase) {
        references = [this, &keptName](const index::IndexEntry& entry) {
            index::IndexEntry kept = entry;
            if (keptName == nullptr) keptName = globalIndex_.keepName(*entry.collectionName);
            kept.collectionName = keptName;
            filing_.addLibraryLevel(globalIndex_, kept);
        };
    }
    FileMatcher matcher(path, settings, filing_.makeFileIndex(), walk_, std::move(references));
    // A planned file's levels come from its plan, so their number is known.
    const auto plan = checkedPlans_.find(path);
    const bool streamed = settings.checkPhase && plan != checkedPlans_.end();
    if (streamed) matcher.streamTo(sink_, static_cast<std::int64_t>(plan->second.size()));
    std::int64_t levelCount = 0;
    for (bool last = false; !last;) {
        pipeline::Batch batch = pipeline.take();
        // The file index is asked about a level a few after the one
        // being added, so that its table cell is in the cache by then.
        constexpr std::size_t AHEAD = 8;
        for (std::size_t i = 0; i < batch.levels.size(); ++i) {
            if (i + AHEAD < batch.levels.size()) matcher.expectLevel(batch.levels[i + AHEAD]);
            matcher.addLevel(batch.levels[i]);
            count(batch.levels[i]);
        }
        last = batch.lastOfFile;
        levelCount = batch.levelCount;
        // The matcher keeps copies of what it needs.
        pipeline.giveBack(batch);
        if (streamed) matcher.drain();
    }
    return matcher.finish(levelCount);
}

void Run::count(const pipeline::PreparedLevel& level) {
    if (level.leftOut()) {
        ++(checkPhase_ ? formStatistics_.checkedLeftOut : formStatistics_.libraryLeftOut);
        if (level.unbuilt()) ++formStatistics_.checkedUnbuilt;
    } else if (!checkPhase_ && level.entry() != nullptr && formStatistics_.checkedReadFirst) {
        indexedInvariants_.push_back(level.invariant);
    }
}

// Hands the report of one file to the sink.
void Run::deliver(const FileReport& report) {
    sink_.write(report.head);
    report.spilled.replay([this](const char* bytes, std::size_t count) {
        sink_.write({bytes, count});
    });
    sink_.write(report.text);
}

bool runKrovane(const std::vector<std::string>& arguments, ReportSink& sink, unsigned workers) {
    const FastFiling filing;
    Run run(sink, workers, filing);
    return run.execute(arguments);
}

}  // namespace krovane::check
