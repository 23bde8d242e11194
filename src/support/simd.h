// Whether the 16-byte SSE2 loops are built (the scalar loops beside them
// serve machines without SSE2, and the `scalar` test build compiles them on
// any machine so that they are tested too), and a bit count that needs no
// popcount instruction.
#pragma once

#if defined(__SSE2__) && !defined(KROVANE_SCALAR)
#define KROVANE_SSE2 1
#include <emmintrin.h>
#else
#define KROVANE_SSE2 0
#endif

#include <bit>
#include <cstdint>

namespace krovane::support {

// The set bits of x. Without a popcount instruction std::popcount becomes a
// library call; the same sum inline is cheaper.
inline int countBits(std::uint64_t x) {
#if defined(__POPCNT__)
    return std::popcount(x);
#else
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
}

}  // namespace krovane::support
