// Near duplicates in a library: --similar N, --same-board and --reversed,
// optionally against a library (--against), printed as text or JSON, and
// optionally drawn as a web page.
#include <cstdio>
#include <fstream>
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
    if (text.empty() || text.size() > 2) return false;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > MAX_DISTANCE) return false;
    distance = value;
    return true;
}

}  // namespace

int findNearDuplicates(const std::string& mode, const std::vector<std::string>& args) {
    NearSettings settings;
    std::size_t i = 0;
    if (mode == "--similar") {
        settings.relation = NearRelation::Similar;
        if (args.empty() || !parseDistance(args[0], settings.limit)) {
            return usageError("--similar needs a distance from 0 to " +
                              std::to_string(MAX_DISTANCE));
        }
        i = 1;
    } else {
        settings.relation =
            mode == "--same-board" ? NearRelation::SameBoard : NearRelation::Reversed;
    }
    std::string page;
    bool json = false;
    std::vector<std::string> library, paths;
    for (; i < args.size(); ++i) {
        if (args[i] == "--html" || args[i] == "--against") {
            if (i + 1 >= args.size()) {
                return usageError(args[i] == "--html" ? "--html needs a file name"
                                                      : "--against needs a PATH");
            }
            (args[i] == "--html" ? page : library.emplace_back()) = args[i + 1];
            ++i;
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return usageError("unknown option '" + args[i] + "'");
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.empty()) return usageError(mode + " needs a PATH");

    int status = SUCCESS;
    // The library first, so that its levels come first in the walk order.
    std::vector<std::string> files = walkPaths(library, status);
    settings.against = !library.empty();
    settings.firstCheckedFile = files.size();
    std::vector<std::string> checked = walkPaths(paths, status);
    files.insert(files.end(), checked.begin(), checked.end());
    settings.workers = workerCount();
    const NearSearch search = searchNearDuplicates(
        std::move(files), settings,
        [&status](const std::string& file) { reportUnreadable(file, status); });
    const bool pairs = settings.relation == NearRelation::Similar;
    const std::string text =
        pairs ? (json ? nearPairsJson(search) : formatNearPairs(search))
              : (json ? auditJson(nearGroupsAudit(search)) : formatAudit(nearGroupsAudit(search)));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!page.empty()) {
        std::ofstream out(page, std::ios::binary);
        out << nearPage(search);
        if (!out.flush()) {
            std::fprintf(stderr, "krovane-inspect: cannot write %s\n", page.c_str());
            return BAD_ARGUMENTS;
        }
    }
    return status;
}

}  // namespace krovane::tool
