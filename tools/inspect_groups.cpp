// Every group of duplicates in a library: the paths walked as krovane walks
// its arguments, the levels grouped by the library audit, and optionally the
// audit's page.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audit/audit_page.h"
#include "audit/library_audit.h"
#include "driver/level_pipeline.h"
#include "driver/path_walker.h"
#include "inspect_modes.h"

namespace krovane::inspect {

// Splits the arguments into an optional page name and a list of paths, walks the paths into one
// file list, and hands that list to auditLibrary. The resulting audit is printed as text first and
// then, when a page was named, written again as HTML. Bad arguments, a path whose walk begins with
// a missing-path event, and a failed page write each end the run with status 2.
int auditGroups(int count, char** args) {
    std::string page;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        if (std::string(args[i]) == "--html") {
            if (i + 1 >= count) {
                std::fprintf(stderr, "krovane-inspect: --html needs a file name\n");
                return 2;
            }
            // The increment steps over the name: with --html p.html lib, i goes from 0 to 1 here
            // and the loop resumes at lib.
            page = args[++i];
        } else {
            paths.emplace_back(args[i]);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: krovane-inspect --groups [--html PAGE] PATH...\n");
        return 2;
    }
    PathWalker walker;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::vector<WalkEvent> events;
        walker.walkPath(path, events);
        // Stops the run when the walk begins with this event; one that comes later is printed
        // below and the files around it are kept.
        if (!events.empty() && events.front().kind == WalkEvent::Kind::MissingPath) {
            std::fprintf(stderr, "krovane-inspect: no file or directory matches %s\n",
                         path.c_str());
            return 2;
        }
        for (WalkEvent& event : events) {
            if (event.kind == WalkEvent::Kind::File) {
                files.push_back(std::move(event.path));
            } else if (event.kind == WalkEvent::Kind::MissingPath) {
                std::fprintf(stderr, "%s\n", walkMessage(event).c_str());
            }
        }
    }
    const LibraryAudit audit = auditLibrary(std::move(files), workerCount(), !page.empty());
    std::fputs(formatAudit(audit).c_str(), stdout);
    if (!page.empty()) {
        std::ofstream out(page, std::ios::binary);
        out << auditPage(audit);
        // A failed open leaves the stream in a failed state, so this one test covers opening,
        // writing and flushing.
        if (!out.flush()) {
            std::fprintf(stderr, "krovane-inspect: cannot write %s\n", page.c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace krovane::inspect
