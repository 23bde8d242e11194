#include <sys/mman.h>

#include "platform/memory.h"

namespace krovane::platform {

void adviseLargePages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only advice: where it is refused, the block is filled page by page.
    (void)madvise(start, bytes, MADV_HUGEPAGE);
#else
    (void)start, (void)bytes;
#endif
}

}  // namespace krovane::platform
