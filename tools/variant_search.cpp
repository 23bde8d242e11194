// Near duplicates in a library: --similar N, --same-board and --reversed,
// optionally against a library (--against), printed as text or JSON, and
// optionally drawn as a web page.
#include <cstdio>
#include <string>
#include <vector>

#include "audit/audit_json.h"
#include "audit/near_duplicates.h"
#include "audit/near_page.h"
#include "driver/level_pipeline.h"
#include "tool_modes.h"

namespace krovane::tool {

namespace {

// N for --similar: a whole number from 0 to MAX_DISTANCE.
bool parseDistance(const std::string& text, std::int32_t& distance) {
    // At most two digits, so value stays within 99 and cannot overflow. "07" gives 7 and "16"
    // gives 16, while "17", "016" and "-1" are refused.
    if (text.empty() || text.size() > 2) return false;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > MAX_DISTANCE) return false;
    // Written only on success, so a refused text leaves the caller's distance as it was.
    distance = value;
    return true;
}

}  // namespace

int findNearDuplicates(const std::string& mode, const std::vector<std::string>& args) {
    NearSettings settings;
    std::size_t first = 0;
    if (mode == "--similar") {
        settings.relation = NearRelation::Similar;
        if (args.empty() || !parseDistance(args[0], settings.limit)) {
            return usageError("--similar needs a distance from 0 to " +
                              std::to_string(MAX_DISTANCE));
        }
        first = 1;
    } else {
        // Every mode other than --same-board ends up as Reversed here, so the caller must have
        // checked the mode already.
        settings.relation =
            mode == "--same-board" ? NearRelation::SameBoard : NearRelation::Reversed;
    }
    LibraryOptions options;
    const std::string problem = parseLibraryOptions(args, first, true, options);
    if (!problem.empty()) return usageError(problem);
    if (options.paths.empty()) return usageError(mode + " needs a PATH");

    // Both walks and the unreadable-file callback share this status, so a bad path still lets the
    // search run and shows up in the exit status.
    int status = SUCCESS;
    // The library first, so that its levels come first in the walk order.
    std::vector<std::string> files = walkPaths(options.against, status);
    settings.against = !options.against.empty();
    // Must be taken before the checked files are appended: with 3 library files and 2 checked ones
    // it is 3, and indexes 3 and 4 are the checked files. Without --against it is 0.
    settings.firstCheckedFile = files.size();
    std::vector<std::string> checked = walkPaths(options.paths, status);
    files.insert(files.end(), checked.begin(), checked.end());
    PageOutput page;
    if (options.page) {
        // Opened while files still holds the list, which the search below takes over by move, and
        // early enough that a refused page costs no search.
        const std::string problem = page.open(*options.page, files);
        if (!problem.empty()) return refusePage(problem);
    }
    settings.workers = workerCount();
    const NearSearch search = searchNearDuplicates(
        std::move(files), settings,
        [&status](const std::string& file) { reportUnreadable(file, status); });
    // Similar levels are reported as pairs; the other two relations form groups, converted to an
    // audit so that the printers of --groups serve them too.
    const bool pairs = settings.relation == NearRelation::Similar;
    const std::string text = pairs
                                 ? (options.json ? nearPairsJson(search) : formatNearPairs(search))
                                 : (options.json ? auditJson(nearGroupsAudit(search))
                                                 : formatAudit(nearGroupsAudit(search)));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (options.page && page.write(nearPage(search)) != SUCCESS) return BAD_ARGUMENTS;
    return status;
}

}  // namespace krovane::tool
