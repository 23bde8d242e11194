// --review: each submitted level's verdict (copy, variant, new, invalid)
// against a library, the relations behind it and where its file departs
// from the format; the library is the --against paths, or Collections when
// none is given and it exists. Exit status 0 when every level is new and
// nothing is warned, 1 otherwise, 2 for bad arguments or a path that names
// nothing, so that a collection's own checks can run it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inspect/arguments.h"
#include "inspect/modes.h"
#include "inspect/progress_line.h"
#include "pipeline/level_pipeline.h"
#include "platform/console.h"
#include "platform/regular_file.h"
#include "report/review_json.h"
#include "report/review_page.h"
#include "report/review_text.h"
#include "review/engine.h"

namespace krovane::inspect {

namespace {

// The library when no --against is given.
constexpr const char* DEFAULT_LIBRARY = "Collections";

// Takes --within N out of `args` into `within`; an empty string, or what is
// wrong.
std::string takeWithin(std::vector<std::string>& args, std::int32_t& within) {
    bool given = false;
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] != "--within") {
            ++i;
            continue;
        }
        if (given) return "--within given twice";
        if (i + 1 >= args.size() || !parseDistance(args[i + 1], within)) {
            return "--within needs a distance from 0 to " + std::to_string(MAX_DISTANCE);
        }
        given = true;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i + 2));
    }
    return "";
}

// The library's paths: --against's, or Collections when it is there.
std::vector<std::string> libraryPaths(const LibraryOptions& options) {
    if (!options.against.empty()) return options.against;
    if (platform::inspectPath(DEFAULT_LIBRARY)) return {DEFAULT_LIBRARY};
    return {};
}

// Hands the review on to a writer and, with --html, to the page in the same
// pass (the review streams), the progress line cleared before the first
// result.
class AfterProgress : public review::ReviewSink {
  public:
    AfterProgress(review::ReviewSink& writer, review::ReviewSink* page, ProgressLine& progress)
        : writer_(writer), page_(page), progress_(progress) {}

    void start(const review::ReviewStart& start) override {
        progress_.clear();
        writer_.start(start);
        if (page_ != nullptr) page_->start(start);
    }
    void file(const review::FileResult& file) override {
        writer_.file(file);
        if (page_ != nullptr) page_->file(file);
    }
    void level(const review::LevelResult& level) override {
        writer_.level(level);
        if (page_ != nullptr) page_->level(level);
    }
    void finish(const review::ReviewSummary& summary) override {
        writer_.finish(summary);
        if (page_ != nullptr) page_->finish(summary);
    }

  private:
    review::ReviewSink& writer_;
    review::ReviewSink* page_;
    ProgressLine& progress_;
};

// The review on every worker, with the progress line on a terminal, written
// as text or JSON, and to `page` when it is open.
int runReview(std::vector<std::string> library, std::vector<std::string> submitted,
              review::ReviewSettings settings, bool json, PageOutput* page, int& status) {
    settings.workers = pipeline::workerCount();
    ProgressLine progress("library files read", "relations found");
    if (platform::standardErrorIsTerminal()) {
        settings.progress = [&progress](std::uint64_t done, std::uint64_t all,
                                        std::uint64_t found) { progress.show(done, all, found); };
    }
    const report::TextSink out = standardOutput();
    report::ReviewTextWriter text(out);
    report::ReviewJsonWriter document(out);
    std::optional<report::ReviewPageWriter> pageWriter;
    if (page != nullptr) pageWriter.emplace(page->sink());
    AfterProgress sink(json ? static_cast<review::ReviewSink&>(document) : text,
                       pageWriter ? &*pageWriter : nullptr, progress);
    const review::ReviewSummary summary = review::reviewSubmission(
        std::move(library), std::move(submitted), settings, sink,
        [&status](const std::string& file) { reportUnreadable(file, status); });
    return summary.exitStatus();
}

}  // namespace

int reviewLevels(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    review::ReviewSettings settings;
    std::string problem = takeWithin(args, settings.within);
    LibraryOptions options;
    if (problem.empty()) problem = parseLibraryOptions(args, 0, true, options);
    if (!problem.empty()) return usageError(problem);
    if (options.paths.empty()) return usageError("--review needs a PATH");
    settings.limit = options.limit.value_or(settings.limit);
    int status = SUCCESS;
    std::vector<std::string> library = walkPaths(libraryPaths(options), status);
    std::vector<std::string> submitted = walkPaths(options.paths, status);
    // The page is refused before any work when it would write over an input.
    PageOutput page;
    if (options.page) {
        std::vector<std::string> inputs = library;
        inputs.insert(inputs.end(), submitted.begin(), submitted.end());
        const std::string refused = page.open(*options.page, inputs);
        if (!refused.empty()) return refusePage(refused);
    }
    const int verdicts = runReview(std::move(library), std::move(submitted), settings, options.json,
                                   options.page ? &page : nullptr, status);
    if (options.page && page.close() != SUCCESS) return BAD_ARGUMENTS;
    return status != SUCCESS ? status : verdicts;
}

}  // namespace krovane::inspect
