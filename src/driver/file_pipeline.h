// Carries out one walk: messages and file reports come out in walk order,
// while the levels are read, and their canonical forms and reference
// matches worked out, on other threads. Files are read one after another,
// in batches of levels, so that one huge file keeps every core busy in
// bounded memory; everything that depends on a file's earlier levels happens
// on the calling thread, in level order, so the report never depends on the
// number of threads.
#pragma once

#include <vector>

#include "driver/path_walker.h"
#include "driver/run_state.h"

namespace krovane {

void processWalk(const std::vector<WalkEvent>& events, RunState& state);

}  // namespace krovane
