// Carries out one walk: messages and file reports come out in walk order,
// while the files themselves are read and matched on worker threads, each
// with its own scratch state.
#pragma once

#include <vector>

#include "driver/path_walker.h"
#include "driver/run_state.h"

namespace krovane {

void processWalk(const std::vector<WalkEvent>& events, RunState& state);

}  // namespace krovane
