// Buffers that loops read a whole lane at a time are padded to a multiple
// of the lane's width, so that the last lane never reads past the end.
#pragma once

#include <cstddef>

namespace krovane::support {

// `count` rounded up to a multiple of `lanes`.
constexpr std::size_t wholeLanes(std::size_t count, std::size_t lanes) {
    return (count + lanes - 1) / lanes * lanes;
}

}  // namespace krovane::support
