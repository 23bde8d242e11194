/*
 * Runs a whole review in one call: it reads the submission, relates library levels and then
 * submitted levels to it, and hands the outcome to a sink. `ReviewRun` holds what the steps share,
 * above all `files_`, whose positions are the file numbers in level references, and `related_`,
 * which gathers the links. The steps depend on one another's results, so `run` fixes their order.
 * Relating submitted levels and fetching titles are spread over workers, while linking submitted
 * levels, counting and calling the sink happen on the calling thread.
 */
#include "review/engine.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "diagnostics/file_check.h"
#include "platform/regular_file.h"
#include "review/related.h"
#include "review/results.h"
#include "review/submission.h"
#include "review/submission_index.h"
#include "support/in_parallel.h"

namespace krovane::review {

namespace {

// Takes the title of each level of one file that a list asks for.
class TitleTaker : public diagnostics::Sink {
  public:
    // `wanted`: (level number, related level), by number.
    TitleTaker(const std::vector<std::pair<std::int64_t, std::uint32_t>>& wanted,
               RelatedLevels& related)
        : wanted_(wanted), related_(related) {}

    // Both the wanted list and the reports must come in rising level number, since `next_` never
    // moves back. With (3, 7) and (5, 2) wanted, the report of level 3 titles related level 7,
    // level 4 changes nothing, and level 5 titles related level 2. The second loop serves several
    // entries with the same number.
    void level(const diagnostics::LevelReport& report) override {
        while (next_ < wanted_.size() && wanted_[next_].first < report.level) ++next_;
        for (; next_ < wanted_.size() && wanted_[next_].first == report.level; ++next_) {
            related_.level(wanted_[next_].second).ref.title = report.title;
        }
    }
    void warning(const diagnostics::Warning&) override {}

  private:
    const std::vector<std::pair<std::int64_t, std::uint32_t>>& wanted_;
    RelatedLevels& related_;
    std::size_t next_ = 0;
};

// One review, step by step (engine.h).
class ReviewRun {
  public:
    ReviewRun(std::vector<std::string> library, std::vector<std::string> submitted,
              const ReviewSettings& settings,
              const std::function<void(const std::string&)>& unreadable,
              ReviewStatistics& statistics);

    ReviewSummary run(ReviewSink& sink);

  private:
    // The library files that are not submitted too, then the submitted ones.
    void joinFiles(std::vector<std::string> library, std::vector<std::string> submitted);
    // Step 1: the submission read, checked and indexed, and a relater per worker.
    void readSubmission();
    // Step 2: every library level against the submission.
    void relateLibrary();
    // Step 3: every submitted level against those before it.
    void relateSubmission();
    // Submitted level s as a related level.
    std::uint32_t keepSubmitted(std::uint32_t s);
    // Step 4: the related library levels' titles.
    void fetchTitles();
    // Step 5: the counts, then everything to the sink.
    void summarize(const Results& results);
    void emit(const Results& results, ReviewSink& sink) const;

    // These three are borrowed from the caller of `reviewSubmission` and must live as long as the
    // run.
    const ReviewSettings& settings_;
    const std::function<void(const std::string&)>& unreadable_;
    ReviewStatistics& statistics_;
    std::vector<std::string> files_;
    // Splits `files_`: numbers below it are library files, the rest submitted ones.
    std::size_t firstSubmitted_ = 0;
    Submission submission_;
    // Empty until `readSubmission` fills it. The relaters are built on this object, so it must
    // stay in place while they are used.
    std::optional<SubmissionIndex> index_;
    std::vector<Relater> relaters_;
    std::optional<RelatedLevels> related_;
    ReviewSummary summary_;
};

ReviewRun::ReviewRun(std::vector<std::string> library, std::vector<std::string> submitted,
                     const ReviewSettings& settings,
                     const std::function<void(const std::string&)>& unreadable,
                     ReviewStatistics& statistics)
    : settings_(settings), unreadable_(unreadable), statistics_(statistics) {
    joinFiles(std::move(library), std::move(submitted));
}

// `finish` on the related levels follows the last link and precedes every reading of them. Titles
// are fetched before the results are made and sent, and the counts are complete before `emit`,
// because the sink gets the summary at the start as well as at the end.
ReviewSummary ReviewRun::run(ReviewSink& sink) {
    readSubmission();
    relateLibrary();
    relateSubmission();
    related_->finish();
    fetchTitles();
    const Results results(submission_, *related_, settings_.limit);
    summarize(results);
    emit(results, sink);
    for (const Relater& relater : relaters_) statistics_.relate += relater.statistics;
    statistics_.relatedLevels = related_->levelCount();
    return summary_;
}

// Files are matched by identity rather than by the spelling of their paths, so a submitted file
// that also lies in the library is not compared with itself. For library a, b, c and submitted b,
// d the list becomes a, c, b, d, with `firstSubmitted_` 2 and one file dropped. A library file
// that cannot be inspected is kept.
void ReviewRun::joinFiles(std::vector<std::string> library, std::vector<std::string> submitted) {
    std::vector<platform::PathFacts> submittedFacts;
    for (const std::string& file : submitted) {
        if (const auto facts = platform::inspectPath(file)) submittedFacts.push_back(*facts);
    }
    for (std::string& file : library) {
        const auto facts = platform::inspectPath(file);
        const bool alsoSubmitted =
            facts &&
            std::any_of(submittedFacts.begin(), submittedFacts.end(),
                        [&facts](const platform::PathFacts& s) { return s.sameFile(*facts); });
        if (alsoSubmitted) {
            ++statistics_.libraryFilesDropped;
        } else {
            files_.push_back(std::move(file));
        }
    }
    firstSubmitted_ = files_.size();
    files_.insert(files_.end(), std::make_move_iterator(submitted.begin()),
                  std::make_move_iterator(submitted.end()));
}

void ReviewRun::readSubmission() {
    submission_ = review::readSubmission(files_, firstSubmitted_, settings_.workers, unreadable_);
    index_.emplace(submission_, settings_.within);
    related_.emplace(submission_.levels.size());
    // One relater per worker lets each keep its own statistics, summed at the end of `run`. At
    // least one is made, even when the settings ask for zero workers.
    for (unsigned w = 0; w < std::max(1u, settings_.workers); ++w) relaters_.emplace_back(*index_);
}

void ReviewRun::relateLibrary() {
    const std::vector<std::string> library(
        files_.begin(), files_.begin() + static_cast<std::ptrdiff_t>(firstSubmitted_));
    LibraryPass pass(library, relaters_, *related_, settings_.workers, settings_.progress);
    summary_.libraryLevels = pass.run(unreadable_);
}

void ReviewRun::relateSubmission() {
    const std::size_t count = submission_.levels.size();
    std::vector<std::vector<Found>> found(count);
    support::inParallel(count, settings_.workers, [this, &found](unsigned worker, std::size_t s) {
        const SubmittedLevel& level = submission_.levels[s];
        // An invalid level keeps an empty list, so it gets no links of its own here.
        if (!level.valid()) return;
        const index::EntryForm layout = index::EntryStore::form(level.entry);
        // Each task writes only to its own level's list, so the workers need no lock.
        relaters_[worker].relate({layout, level.region, level.area}, static_cast<std::uint32_t>(s),
                                 found[s]);
    });
    // Linking is done afterwards in order of level number, so the order of the links does not
    // depend on how the workers were scheduled.
    for (std::uint32_t s = 0; s < count; ++s) {
        for (Found link : found[s]) {
            // Must be read before `link.submitted` is overwritten below: until then it names the
            // earlier level, afterwards the level that owns the link.
            const std::uint32_t related = keepSubmitted(link.submitted);
            // Found laid this level over the earlier one; the link lays the
            // earlier over this.
            link.placement = near::inversePlacement(link.placement);
            link.submitted = s;
            related_->link(s, related, link);
        }
    }
}

std::uint32_t ReviewRun::keepSubmitted(std::uint32_t s) {
    const SubmittedLevel& level = submission_.levels[s];
    const index::IndexEntry entry = submission_.entries.entry(level.entry);
    return related_->addSubmitted(
        s, {level.ref, entry, level.region, level.area, level.player, level.orientation});
}

// Groups the related library levels by file, so that each file is read once however many of its
// levels are wanted, and files with none are not read. Submitted levels are passed over, as
// `keepSubmitted` took their references straight from the submission.
void ReviewRun::fetchTitles() {
    std::vector<std::vector<std::pair<std::int64_t, std::uint32_t>>> wanted(firstSubmitted_);
    for (std::uint32_t r = 0; r < related_->levelCount(); ++r) {
        const LevelRef& ref = related_->level(r).ref;
        if (ref.file < firstSubmitted_) wanted[ref.file].emplace_back(ref.level, r);
    }
    std::vector<std::size_t> files;
    for (std::size_t f = 0; f < wanted.size(); ++f) {
        if (wanted[f].empty()) continue;
        // `TitleTaker` relies on this order by level number.
        std::sort(wanted[f].begin(), wanted[f].end());
        files.push_back(f);
    }
    statistics_.titleFilesRead = files.size();
    std::vector<diagnostics::FileCheck> checks(std::max(1u, settings_.workers));
    support::inParallel(files.size(), settings_.workers, [&](unsigned worker, std::size_t i) {
        const std::size_t f = files[i];
        // A related level belongs to one file and a file to one task, so no two workers set the
        // same title.
        TitleTaker taker(wanted[f], *related_);
        checks[worker].run(files_[f], files_[f], taker, {.checkLevels = false});
    });
}

// Each submitted level adds to exactly one verdict count, so the four add up to `levels`. Warnings
// are summed from both the levels and the whole files. The library's level count was already set
// by `relateLibrary`.
void ReviewRun::summarize(const Results& results) {
    summary_.libraryFiles = firstSubmitted_;
    summary_.submittedFiles = files_.size() - firstSubmitted_;
    for (std::uint32_t s = 0; s < submission_.levels.size(); ++s) {
        ++summary_.levels;
        switch (results.verdictOf(s)) {
            case Verdict::Copy:
                ++summary_.copies;
                break;
            case Verdict::Variant:
                ++summary_.variants;
                break;
            case Verdict::New:
                ++summary_.news;
                break;
            case Verdict::Invalid:
                ++summary_.invalid;
                break;
        }
        summary_.warnings += static_cast<std::int64_t>(submission_.levels[s].warnings.size());
    }
    for (const FileResult& file : submission_.files) {
        summary_.warnings += static_cast<std::int64_t>(file.warnings.size());
    }
}

void ReviewRun::emit(const Results& results, ReviewSink& sink) const {
    ReviewStart start;
    // The sink receives a pointer to this run's own list, which is gone once `reviewSubmission`
    // returns.
    start.files = &files_;
    start.firstSubmittedFile = firstSubmitted_;
    start.within = settings_.within;
    start.limit = settings_.limit;
    start.summary = summary_;
    sink.start(start);
    for (const FileResult& file : submission_.files) sink.file(file);
    for (std::uint32_t s = 0; s < submission_.levels.size(); ++s) sink.level(results.resultOf(s));
    sink.finish(summary_);
}

}  // namespace

ReviewSummary reviewSubmission(std::vector<std::string> library, std::vector<std::string> submitted,
                               const ReviewSettings& settings, ReviewSink& sink,
                               const std::function<void(const std::string&)>& unreadable,
                               ReviewStatistics* statistics) {
    // Takes the statistics when the caller passes null, so the run can always count into a
    // reference. It outlives the temporary run, which ends with the return statement.
    ReviewStatistics own;
    return ReviewRun(std::move(library), std::move(submitted), settings, unreadable,
                     statistics != nullptr ? *statistics : own)
        .run(sink);
}

}  // namespace krovane::review
