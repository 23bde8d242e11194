/*
 * Drives a run in two phases over one shared RunState. The walk of "Collections" fills the global
 * index, which is completed and counted; then checkPhase is switched on and the arguments are
 * handled in order. Each walk gathers its events first and then passes them to processWalk
 * together with the current state.
 */
#include "driver/program_entry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "driver/file_pipeline.h"
#include "driver/path_walker.h"
#include "driver/report.h"
#include "driver/run_state.h"

namespace krovane {

int runKrovane(int argc, const char* const* argv, bool straightforward) {
    startReport();
    auto state = std::make_unique<RunState>();
    state->deferReferenceOrder = !straightforward;
    state->sortedFileIndex = straightforward;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    state->workerThreads = straightforward ? 1u : std::max(1u, std::thread::hardware_concurrency());

    report("Krovane duplicate level search.\n");
    report("Version 1.02 - hexagonal duplicate finder by the Krovane team.\n");
    if (argc < 2) {
        report("\noptions: '-*' = show all matches.\n");
        report("         '-1' = stop tests after first match.\n");
        report("         '-0' = do not show unique levels.\n\n");
    }

    PathWalker walker;
    const auto walk = [&state, &walker](const std::string& path) {
        std::vector<WalkEvent> events;
        walker.walkPath(path, events);
        processWalk(events, *state);
    };
    walk("Collections");
    // Must come before the check phase, because with deferReferenceOrder the entries are not yet
    // in order.
    state->globalIndex.finishPending();
    const unsigned total = state->globalIndex.count();
    report("\nTotal number of levels: %u\n", total);
    if (total == 0) {
        report("\n\nNo levels found!\nPlease put some levels in Collections directory!\n");
    }

    state->showUniqueLevels = true;
    state->checkPhase = true;
    // An option affects just the paths after it: with "a -0 b", unique levels are shown for a and
    // hidden for b. An argument that matches no option is walked as a path.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-*") == 0) {
            state->showAllMatches = true;
        } else if (std::strcmp(argument, "-1") == 0) {
            state->showAllMatches = false;
        } else if (std::strcmp(argument, "-0") == 0) {
            state->showUniqueLevels = false;
        } else {
            walk(argument);
        }
    }
    return finishReport();
}

}  // namespace krovane
