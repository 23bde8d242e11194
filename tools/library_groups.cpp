// Every group of duplicates in a library: the paths walked as krovane walks
// its arguments, the levels grouped by the library audit, printed as text or
// as JSON, and optionally the audit's page.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audit/audit_json.h"
#include "audit/audit_page.h"
#include "audit/library_audit.h"
#include "driver/level_pipeline.h"
#include "tool_modes.h"

namespace krovane::tool {

int auditGroups(const std::vector<std::string>& args) {
    std::string page;
    bool json = false;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--html") {
            if (i + 1 >= args.size()) return usageError("--html needs a file name");
            page = args[++i];
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return usageError("unknown option '" + args[i] + "'");
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.empty()) return usageError("--groups needs a PATH");
    int status = SUCCESS;
    std::vector<std::string> files = walkPaths(paths, status);
    const LibraryAudit audit =
        auditLibrary(std::move(files), workerCount(), !page.empty(),
                     [&status](const std::string& file) { reportUnreadable(file, status); });
    const std::string text = json ? auditJson(audit) : formatAudit(audit);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!page.empty()) {
        std::ofstream out(page, std::ios::binary);
        out << auditPage(audit);
        if (!out.flush()) {
            std::fprintf(stderr, "krovane-inspect: cannot write %s\n", page.c_str());
            return BAD_ARGUMENTS;
        }
    }
    return status;
}

}  // namespace krovane::tool
