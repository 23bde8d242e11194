#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>

#include "platform/memory_advice.h"

namespace krovane::platform {

void adviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // madvise takes whole pages: the range shrinks to those inside it.
    constexpr std::uintptr_t PAGE = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + PAGE - 1) & ~(PAGE - 1);
    const std::uintptr_t last = (begin + bytes) & ~(PAGE - 1);
    // A refusal (no such support, a kernel that turned it off) leaves the
    // memory as it was, which is all the hint can lose.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data, (void)bytes;
#endif
}

void growHeapsInLargeSteps() {
#if defined(__GLIBC__)
    // A refusal leaves the steps as they were.
    mallopt(M_TOP_PAD, static_cast<int>(HEAP_STEP_BYTES));
#endif
}

}  // namespace krovane::platform
