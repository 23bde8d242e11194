#include "platform/memory_advice.h"

namespace krovane::platform {

// Windows gives large pages only to programs holding a privilege that
// ordinary accounts lack; its ordinary pages are left as they are.
void adviseHugePages(void* data, std::size_t bytes) {
    (void)data, (void)bytes;
}

// Windows' heaps are left to grow as they do.
void growHeapsInLargeSteps() {}

}  // namespace krovane::platform
