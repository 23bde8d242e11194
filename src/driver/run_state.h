// Run-wide state: the phase, the two report options and the index of every
// reference level.
#pragma once

#include "index/level_index.h"

namespace krovane {

struct RunState {
    // False while the reference levels are indexed, true while files are checked.
    bool checkPhase = false;
    // Report every confirmed reference match instead of the first only.
    bool showAllMatches = false;
    // Report levels that matched nothing.
    bool showUniqueLevels = false;
    LevelIndex globalIndex;
};

}  // namespace krovane
