// The head of a canonical layout packed into twelve bytes: key length,
// size and the first six key bytes, laid out so that comparing the packed
// values orders layouts as compareLayouts does. Sorting a million levels by
// their layouts then mostly compares these and seldom reads the key bytes
// where they are stored.
#pragma once

#include <algorithm>
#include <cstdint>

#include "index/entry_store.h"

namespace krovane::index {

struct LayoutPrefix {
    // Key length (24 bits), width and height (12 bits each), key bytes 0-1.
    std::uint64_t head = 0;
    std::uint32_t keyBytes2To5 = 0;

    static constexpr std::int32_t PREFIX_BYTES = 6;

    static LayoutPrefix of(const EntryForm& form) {
        std::uint8_t prefix[PREFIX_BYTES] = {};
        const std::int32_t n = std::min(form.keyLength, PREFIX_BYTES);
        for (std::int32_t i = 0; i < n; ++i) prefix[i] = form.keyBytes[i];
        const auto field = [](std::int32_t v) { return static_cast<std::uint64_t>(v); };
        return {field(form.keyLength) << 40 | field(form.canonicalWidth) << 28 |
                    field(form.canonicalHeight) << 16 | std::uint64_t{prefix[0]} << 8 | prefix[1],
                std::uint32_t{prefix[2]} << 24 | std::uint32_t{prefix[3]} << 16 |
                    std::uint32_t{prefix[4]} << 8 | prefix[5]};
    }

    // The packed values order exactly like compareLayouts only for sizes
    // that fit their fields; a layout beyond them needs the full comparison.
    static bool fits(const EntryForm& f) {
        return f.keyLength >= 0 && f.keyLength < (1 << 24) && f.canonicalWidth >= 0 &&
               f.canonicalWidth < (1 << 12) && f.canonicalHeight >= 0 &&
               f.canonicalHeight < (1 << 12);
    }

    // -1, 0 or 1 as the packed values order; 0 leaves it to the layouts
    // themselves (equal heads, or a key longer than the prefix).
    std::int32_t compare(const LayoutPrefix& other) const {
        if (head != other.head) return head < other.head ? -1 : 1;
        if (keyBytes2To5 != other.keyBytes2To5) return keyBytes2To5 < other.keyBytes2To5 ? -1 : 1;
        return 0;
    }
    // Whether equal prefixes still leave key bytes to compare.
    bool keyGoesOn() const { return (head >> 40) > PREFIX_BYTES; }
};

}  // namespace krovane::index
