// Lists of submitted levels under 64-bit keys (layout hashes, board
// signatures, line tokens), built once and then only looked up, by every
// worker at once: the values of all keys in one array, key by key, and an
// open-addressing table from each key to its range. A lookup is a probe or
// two into a table a few times the keys' number, whatever the library's
// size, as each level met looks up some thirty keys.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "support/hashing.h"

namespace krovane::review {

class KeyedLists {
  public:
    KeyedLists() = default;

    // From (key, value) pairs in any order; each key's values keep the
    // order the pairs give them after a stable sort by key.
    explicit KeyedLists(std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs) {
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        values_.reserve(pairs.size());
        for (const auto& pair : pairs) values_.push_back(pair.second);
        std::size_t keys = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            keys += i == 0 || pairs[i].first != pairs[i - 1].first;
        }
        slots_.assign(std::bit_ceil(std::max<std::size_t>(4 * keys, 16)), Slot{});
        mask_ = slots_.size() - 1;
        for (std::size_t begin = 0; begin < pairs.size();) {
            std::size_t end = begin + 1;
            while (end < pairs.size() && pairs[end].first == pairs[begin].first) ++end;
            Slot& slot = freeSlot(pairs[begin].first);
            slot = {pairs[begin].first, static_cast<std::uint32_t>(begin),
                    static_cast<std::uint32_t>(end)};
            begin = end;
        }
    }

    // The values under `key`, none when it has none.
    std::span<const std::uint32_t> operator[](std::uint64_t key) const {
        if (slots_.empty()) return {};
        for (std::size_t at = support::mixBits(key) & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.begin == slot.end) return {};
            if (slot.key == key) return {values_.data() + slot.begin, slot.end - slot.begin};
        }
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;  // begin == end: empty
    };

    Slot& freeSlot(std::uint64_t key) {
        std::size_t at = support::mixBits(key) & mask_;
        while (slots_[at].begin != slots_[at].end) at = (at + 1) & mask_;
        return slots_[at];
    }

    std::vector<std::uint32_t> values_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

}  // namespace krovane::review
