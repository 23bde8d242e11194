#include "driver/program_entry.h"

#include <cstring>
#include <memory>
#include <string>

#include "driver/file_matching.h"
#include "driver/path_walker.h"
#include "driver/report.h"
#include "driver/run_state.h"

namespace krovane {

int runKrovane(int argc, const char* const* argv) {
    startReport();
    auto state = std::make_unique<RunState>();

    report("Krovane duplicate level search.\n");
    report("Version 1.02 - hexagonal duplicate finder by the Krovane team.\n");
    if (argc < 2) {
        report("\noptions: '-*' = show all matches.\n");
        report("         '-1' = stop tests after first match.\n");
        report("         '-0' = do not show unique levels.\n\n");
    }

    const FileVisitor visit = [&state](const std::string& path) { processFile(path, *state); };
    walkPath("Collections", visit);
    const unsigned total = state->globalIndex.count();
    report("\nTotal number of levels: %u\n", total);
    if (total == 0) {
        report("\n\nNo levels found!\nPlease put some levels in Collections directory!\n");
    }

    state->showUniqueLevels = true;
    state->checkPhase = true;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-*") == 0) {
            state->showAllMatches = true;
        } else if (std::strcmp(argument, "-1") == 0) {
            state->showAllMatches = false;
        } else if (std::strcmp(argument, "-0") == 0) {
            state->showUniqueLevels = false;
        } else {
            walkPath(argument, visit);
        }
    }
    return finishReport();
}

}  // namespace krovane
