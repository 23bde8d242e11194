/*
 * Takes a near-duplicate search from its arguments to its report. One file list is built and
 * passes through each step: the walk fills it, the page is opened against it, and the search then
 * takes it over. The settings gather the library boundary, the limit and the worker count on the
 * way, and the exit status goes by reference into the walk and the search.
 */
#include "inspect/near_modes.h"

#include <cstdint>

#include "inspect/arguments.h"
#include "inspect/modes.h"
#include "inspect/progress_line.h"
#include "pipeline/level_pipeline.h"
#include "platform/console.h"
#include "report/near_json.h"
#include "report/near_page.h"
#include "report/near_text.h"

namespace krovane::inspect {

namespace {

// The files of the --against library, then those of the PATHs, where the
// checked ones start in `settings`.
std::vector<std::string> walkNearFiles(const LibraryOptions& options, near::NearSettings& settings,
                                       int& status) {
    std::vector<std::string> files = walkPaths(options.against, status);
    settings.against = !options.against.empty();
    // Must be taken before the checked files are appended: after 3 library files it is 3, the
    // index of the first checked file. Without --against it is 0.
    settings.firstCheckedFile = files.size();
    std::vector<std::string> checked = walkPaths(options.paths, status);
    files.insert(files.end(), checked.begin(), checked.end());
    return files;
}

// The search on every worker, with the progress line on a terminal.
near::NearSearch runSearch(std::vector<std::string> files, near::NearSettings settings,
                           int& status) {
    settings.workers = pipeline::workerCount();
    ProgressLine progress("layouts compared", "found");
    if (platform::standardErrorIsTerminal()) {
        settings.progress = [&progress](std::uint64_t done, std::uint64_t all,
                                        std::uint64_t found) { progress.show(done, all, found); };
    }
    near::NearSearch found = near::searchNearDuplicates(
        std::move(files), settings,
        [&status](const std::string& file) { reportUnreadable(file, status); });
    progress.clear();
    return found;
}

}  // namespace

int findNearDuplicates(const std::string& mode, near::NearSettings settings,
                       const std::vector<std::string>& args, std::size_t first) {
    LibraryOptions options;
    const std::string problem = parseLibraryOptions(args, first, true, options);
    if (!problem.empty()) return usageError(problem);
    if (options.paths.empty()) return usageError(mode + " needs a PATH");
    int status = SUCCESS;
    std::vector<std::string> files = walkNearFiles(options, settings, status);
    PageOutput page;
    if (options.page) {
        // Opened while `files` still holds the inputs, which the move into the search gives away,
        // and early enough that a refusal costs no search.
        const std::string refused = page.open(*options.page, files);
        if (!refused.empty()) return refusePage(refused);
    }
    // Without --limit the bound is SIZE_MAX, in effect none; the reports get the same bound.
    settings.keep = options.limit.value_or(SIZE_MAX);
    const near::NearSearch found = runSearch(std::move(files), settings, status);
    const std::size_t shown = options.limit.value_or(SIZE_MAX);
    if (options.json) {
        report::writeNearJson(found, shown, standardOutput());
    } else {
        report::writeNearText(found, shown, standardOutput());
    }
    if (options.page) {
        report::writeNearPage(found, shown, page.sink());
        // The text or JSON has already been written when this status replaces the search's.
        if (page.close() != SUCCESS) return BAD_ARGUMENTS;
    }
    return status;
}

}  // namespace krovane::inspect
