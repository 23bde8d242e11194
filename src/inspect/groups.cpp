// --groups: every group of duplicates in a library. The paths walked as
// krovane walks its arguments, the levels grouped by the library audit,
// written as text or as JSON, and optionally the audit's page.
#include <string>
#include <vector>

#include "groups/library_audit.h"
#include "inspect/arguments.h"
#include "inspect/modes.h"
#include "pipeline/level_pipeline.h"
#include "report/groups_json.h"
#include "report/groups_page.h"
#include "report/groups_text.h"

namespace krovane::inspect {

int auditGroups(const std::vector<std::string>& args) {
    LibraryOptions options;
    const std::string problem = parseLibraryOptions(args, 0, false, options);
    if (!problem.empty()) return usageError(problem);
    if (options.paths.empty()) return usageError("--groups needs a PATH");
    int status = SUCCESS;
    std::vector<std::string> files = walkPaths(options.paths, status);
    PageOutput page;
    if (options.page) {
        const std::string refused = page.open(*options.page, files);
        if (!refused.empty()) return refusePage(refused);
    }
    const groups::LibraryAudit audit = groups::auditLibrary(
        std::move(files), pipeline::workerCount(), options.page.has_value(),
        [&status](const std::string& file) { reportUnreadable(file, status); });
    if (options.json) {
        report::writeGroupsJson(audit, standardOutput());
    } else {
        report::writeGroupsText(audit, standardOutput());
    }
    if (options.page) {
        report::writeGroupsPage(audit, page.sink());
        if (page.close() != SUCCESS) return BAD_ARGUMENTS;
    }
    return status;
}

}  // namespace krovane::inspect
