// The project's hashes, written once: a byte-at-a-time hash for keys whose
// order of first meeting must not matter (64-bit FNV-1a), and a mixer that
// spreads every input bit over the whole word (the SplitMix64 finaliser)
// for values that are already well spread but correlated in their low bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krovane::support {

inline constexpr std::uint64_t FNV_OFFSET = 1469598103934665603ull;
inline constexpr std::uint64_t FNV_PRIME = 1099511628211ull;
// 2^64 divided by the golden ratio: multiplied in, it moves a small count
// far from its neighbours.
inline constexpr std::uint64_t GOLDEN_GAMMA = 0x9E3779B97F4A7C15ull;

// FNV-1a over `length` bytes, continuing from `hash`.
inline std::uint64_t hashBytes(const unsigned char* bytes, std::size_t length,
                               std::uint64_t hash = FNV_OFFSET) {
    for (std::size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * FNV_PRIME;
    return hash;
}

inline std::uint64_t mixBits(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace krovane::support
