#include "platform/thread_scheduling.h"

namespace krovane::platform {

// Windows has no policy that keeps a thread's share and only yields to
// threads waking up; a lower priority would give the workers' time away to
// other programs, so they are left as they are.
void scheduleAsBatchWork() {}

}  // namespace krovane::platform
