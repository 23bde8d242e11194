#include <sched.h>

#include "platform/thread_scheduling.h"

namespace krovane::platform {

void scheduleAsBatchWork() {
#if defined(__linux__) && defined(SCHED_BATCH)
    // Process 0 is the calling thread. Refusal leaves the thread as it was,
    // which is all the hint can lose.
    const sched_param parameters{};
    sched_setscheduler(0, SCHED_BATCH, &parameters);
#endif
}

}  // namespace krovane::platform
