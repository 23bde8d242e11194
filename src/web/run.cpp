/*
 * Looks a mode up by name, lays the input out in a folder, and runs the mode's function on the
 * resulting paths. Each mode walks the paths into file lists, runs its search, audit or review,
 * and has a text, a JSON and a page writer append to the same result. Complaints from any stage
 * gather in that result as messages and raise its status. The paths are relative, so walking and
 * reading have to happen while the file tree is still the working folder.
 */
#include "web/run.h"

#include <algorithm>
#include <array>

#include "groups/library_audit.h"
#include "near/search.h"
#include "platform/regular_file.h"
#include "report/groups_json.h"
#include "report/groups_page.h"
#include "report/groups_text.h"
#include "report/near_json.h"
#include "report/near_page.h"
#include "report/near_text.h"
#include "report/review_json.h"
#include "report/review_page.h"
#include "report/review_text.h"
#include "review/engine.h"
#include "walk/path_walker.h"

namespace krovane::web {

namespace {

constexpr int BAD_ARGUMENTS = 2;
// The largest distance accepted, itself included; the similar and review modes both check against
// it before they walk a file.
constexpr std::int32_t MAX_DISTANCE = 16;

// One run of a mode: its files laid out, its options, and what it gives.
struct ModeRun {
    const FileTree& tree;
    const RunOptions& options;
    RunResult& result;

    // A line of krovane-inspect's standard error, and the status it sets.
    void complain(const std::string& line) {
        // Messages add up, one line each, while the status is simply set again, so a run with
        // several complaints still ends with 2. Complaining does not stop a run; the caller
        // decides whether to return.
        result.messages += "krovane-inspect: " + line + "\n";
        result.status = BAD_ARGUMENTS;
    }
    // An unreadable file as krovane-inspect names it.
    std::function<void(const std::string&)> unreadable() {
        // The callback holds a pointer to this ModeRun, so it must not be called once the run is
        // gone.
        return [this](const std::string& file) { complain("cannot read " + file); };
    }
};

// The files `paths` name, walked as krovane-inspect walks its PATHs: a file
// named outright is read whatever its name, a folder gives every file below
// it in the walk's order.
std::vector<std::string> walkFiles(const std::vector<std::string>& paths, ModeRun& run) {
    walk::PathWalker walker;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        // Fresh for each path, so that the search for a file event below judges this path alone.
        std::vector<walk::WalkEvent> events;
        walker.walkPath(path, events);
        const bool found = std::any_of(events.begin(), events.end(), [](const walk::WalkEvent& e) {
            return e.kind == walk::WalkEvent::Kind::File;
        });
        const std::optional<platform::PathFacts> facts = platform::inspectPath(path);
        // The walk gave no file, yet the path is a regular file: the walker passed it over, and
        // being named outright it is read all the same. Its other events are dropped.
        if (!found && facts && facts->regular) {
            files.push_back(path);
            continue;
        }
        for (walk::WalkEvent& event : events) {
            if (event.kind == walk::WalkEvent::Kind::File) {
                files.push_back(std::move(event.path));
            } else if (event.kind == walk::WalkEvent::Kind::MissingPath) {
                // When the missing path is the one asked for, the message speaks of the argument;
                // a path missing further down gets the walker's own wording.
                run.complain(event.path == path ? "no file or directory matches " + path
                                                : walk::walkMessage(event));
            }
        }
    }
    return files;
}

// --groups LIBRARY... SUBMISSION...
void runGroups(ModeRun& run) {
    // A copy, since the submission's paths are appended to it; the library's files come first in
    // the audit's list.
    std::vector<std::string> paths = run.tree.libraryPaths();
    paths.insert(paths.end(), run.tree.submissionPaths().begin(), run.tree.submissionPaths().end());
    const groups::LibraryAudit audit =
        groups::auditLibrary(walkFiles(paths, run), run.options.workers, true, run.unreadable());
    report::writeGroupsText(audit, report::appendingTo(run.result.text));
    report::writeGroupsJson(audit, report::appendingTo(run.result.json));
    report::writeGroupsPage(audit, report::appendingTo(run.result.page));
}

// --similar N --against LIBRARY... SUBMISSION...
void runSimilar(ModeRun& run) {
    // Checked before any walking, so that a distance of 17 or -1 gives one complaint and no output
    // at all.
    if (run.options.distance < 0 || run.options.distance > MAX_DISTANCE) {
        run.complain("--similar needs a distance from 0 to " + std::to_string(MAX_DISTANCE));
        return;
    }
    near::NearSettings settings;
    settings.relation = near::NearRelation::Similar;
    settings.limit = run.options.distance;
    std::vector<std::string> files = walkFiles(run.tree.libraryPaths(), run);
    // Goes by the paths given, not by the files found: a library folder in which the walk finds
    // nothing still counts as a library.
    settings.against = !run.tree.libraryPaths().empty();
    // Taken after the library's files and before the submission's are added, as it is the index
    // where the latter begin. With 3 library files and 2 submitted ones it is 3; without a library
    // it is 0.
    settings.firstCheckedFile = files.size();
    const std::vector<std::string> checked = walkFiles(run.tree.submissionPaths(), run);
    files.insert(files.end(), checked.begin(), checked.end());
    settings.workers = run.options.workers;
    // Without a limit SIZE_MAX stands for no bound. The writers below get the same number, so what
    // is kept and what is shown agree.
    settings.keep = run.options.limit.value_or(SIZE_MAX);
    settings.progress = run.options.progress;
    const near::NearSearch found =
        near::searchNearDuplicates(std::move(files), settings, run.unreadable());
    const std::size_t shown = run.options.limit.value_or(SIZE_MAX);
    report::writeNearText(found, shown, report::appendingTo(run.result.text));
    report::writeNearJson(found, shown, report::appendingTo(run.result.json));
    report::writeNearPage(found, shown, report::appendingTo(run.result.page));
}

// Hands the review to the three writers in one pass, as krovane-inspect
// --review --html does, and keeps each submitted level's verdict.
class ReviewOutputs : public review::ReviewSink {
  public:
    explicit ReviewOutputs(RunResult& result)
        : result_(result),
          text_(report::appendingTo(result.text)),
          json_(report::appendingTo(result.json)),
          page_(report::appendingTo(result.page)) {}

    void start(const review::ReviewStart& start) override {
        // Kept as a pointer, not a copy: level() looks file names up through it, so start() has to
        // come first and the list has to outlive the last level.
        files_ = start.files;
        for (review::ReviewSink* writer : writers()) writer->start(start);
    }
    void file(const review::FileResult& file) override {
        for (review::ReviewSink* writer : writers()) writer->file(file);
    }
    void level(const review::LevelResult& level) override {
        for (review::ReviewSink* writer : writers()) writer->level(level);
        // The level carries only its file's index, which is turned into a name here. The values
        // stand in the order of SubmittedLevel's fields.
        result_.levels.push_back(
            {(*files_)[level.level.file], level.level.level, level.level.title, level.verdict});
    }
    void finish(const review::ReviewSummary& summary) override {
        for (review::ReviewSink* writer : writers()) writer->finish(summary);
    }

  private:
    // The writers are members, so these pointers hold as long as this object does; each event
    // reaches text, JSON and page in that order.
    std::array<review::ReviewSink*, 3> writers() { return {&text_, &json_, &page_}; }

    RunResult& result_;
    report::ReviewTextWriter text_;
    report::ReviewJsonWriter json_;
    report::ReviewPageWriter page_;
    const std::vector<std::string>* files_ = nullptr;
};

// --review SUBMISSION... --within N [--limit K] --against LIBRARY...; the
// status is the review's own (0 when every level is new and nothing is
// warned, else 1) unless a file could not be read.
void runReview(ModeRun& run) {
    if (run.options.distance < 0 || run.options.distance > MAX_DISTANCE) {
        run.complain("--within needs a distance from 0 to " + std::to_string(MAX_DISTANCE));
        return;
    }
    review::ReviewSettings settings;
    settings.within = run.options.distance;
    // Without a limit the review's own default stays, unlike the similar mode, where no limit
    // means no bound.
    settings.limit = run.options.limit.value_or(settings.limit);
    settings.workers = run.options.workers;
    settings.progress = run.options.progress;
    std::vector<std::string> library = walkFiles(run.tree.libraryPaths(), run);
    std::vector<std::string> submitted = walkFiles(run.tree.submissionPaths(), run);
    ReviewOutputs outputs(run.result);
    const review::ReviewSummary summary = review::reviewSubmission(
        std::move(library), std::move(submitted), settings, outputs, run.unreadable());
    // A complaint outranks the review's verdict: if a file could not be read the status stays 2,
    // even when the summary would give 0 or 1.
    if (run.result.status == 0) run.result.status = summary.exitStatus();
}

// A mode's name and the function that runs it. A new row in the table below is enough for
// modeNames() to list the mode and for runMode() to find it.
struct Mode {
    const char* name;
    void (*run)(ModeRun&);
};

constexpr Mode MODES[] = {
    {"groups", runGroups},
    {"similar", runSimilar},
    {"review", runReview},
};

}  // namespace

std::vector<std::string> modeNames() {
    std::vector<std::string> names;
    for (const Mode& mode : MODES) names.emplace_back(mode.name);
    return names;
}

RunResult runMode(const RunInput& input, const RunOptions& options, const std::string& folder) {
    RunResult result;
    const auto mode = std::find_if(std::begin(MODES), std::end(MODES),
                                   [&options](const Mode& m) { return options.mode == m.name; });
    // Declared after `result`, and cleaned up by its destructor on each way out, the early returns
    // included.
    FileTree tree(folder);
    ModeRun run{tree, options, result};
    if (mode == std::end(MODES)) {
        run.complain("no mode " + options.mode);
        return result;
    }
    // A layout that failed may be partly written, so the mode is not run on it.
    if (const std::string problem = tree.lay(input); !problem.empty()) {
        run.complain(problem);
        return result;
    }
    mode->run(run);
    return result;
}

}  // namespace krovane::web
