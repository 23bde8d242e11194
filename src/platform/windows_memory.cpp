#include "platform/memory.h"

namespace krovane::platform {

// Large pages on Windows need a privilege that a user rarely holds, so the
// blocks stay in ordinary pages.
void adviseLargePages(void* start, std::size_t bytes) {
    (void)start, (void)bytes;
}

}  // namespace krovane::platform
