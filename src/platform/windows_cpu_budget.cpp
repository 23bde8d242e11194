#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "platform/cpu_budget.h"

namespace krovane::platform {

// The processors of the process's affinity mask (within its processor
// group); Windows has no control-group quota to read.
unsigned usableCpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace krovane::platform
