// Memory that a store fills block by block over a whole run.
#pragma once

#include <cstddef>

namespace krovane::platform {

// The size and alignment of a large page where the system has them: a block
// of this size, so aligned, may be backed by one page.
inline constexpr std::size_t LARGE_PAGE_BYTES = std::size_t{2} << 20;

// Asks that [start, start + bytes) be backed by large pages where the system
// can (Linux's transparent huge pages), so that filling it takes one page
// fault rather than one per 4 KB; nothing where it cannot. Changes no byte.
void adviseLargePages(void* start, std::size_t bytes);

}  // namespace krovane::platform
