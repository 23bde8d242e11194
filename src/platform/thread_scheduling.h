// How the programs' threads ask to be scheduled.
#pragma once

namespace krovane::platform {

// Marks the calling thread as steady number crunching that nobody waits on
// interactively. On Linux it takes the batch policy: the same share of the
// processor, but threads that wake up to feed it (the reader) or to take
// its results run first, so that on a machine with fewer cores than
// threads the workers are not left without levels to prepare. Elsewhere
// nothing changes.
void scheduleAsBatchWork();

}  // namespace krovane::platform
