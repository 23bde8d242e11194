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
    // The reference index is not searched until the reference phase ends, so
    // its entries are ordered once then instead of on every insertion.
    bool deferReferenceOrder = true;
    // Each checked file's own levels in the sorted index rather than by hash.
    bool sortedFileIndex = false;
    // Threads that prepare levels; 1 does everything on the main thread.
    unsigned workerThreads = 1;
    LevelIndex globalIndex;
};

}  // namespace krovane
