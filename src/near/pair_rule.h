// Which relations --against lets through. Without it every relation counts;
// with it, the files before the first checked one are the library, and two
// levels may be related when one is checked and the other is a library
// level, or when both are checked and come from the same file. Two puzzles
// may be related when some level of one may be related to some level of
// the other.
#pragma once

#include <cstddef>
#include <span>

#include "near/search.h"

namespace krovane::near {

class PairRule {
  public:
    PairRule(const NearSearch& search, const NearSettings& settings)
        : search_(search),
          firstChecked_(settings.against ? settings.firstCheckedFile : 0),
          everyPair_(!settings.against) {}

    bool everyPair() const { return everyPair_; }
    bool checked(std::size_t level) const { return search_.levels[level].file >= firstChecked_; }

    bool allowed(std::size_t x, std::size_t y) const {
        if (everyPair_) return true;
        const bool cx = checked(x), cy = checked(y);
        if (cx != cy) return true;
        return cx && search_.levels[x].file == search_.levels[y].file;
    }

    // Whether the two puzzles' levels hold an allowed pair. Members are in
    // walk order, so a puzzle's checked levels come after its library levels
    // and by file; a merge of the checked files finds a shared one.
    bool allowedPuzzles(std::uint32_t a, std::uint32_t b) const {
        if (everyPair_) return true;
        const std::span<const std::size_t> ma = search_.membersOf(a);
        const std::span<const std::size_t> mb = search_.membersOf(b);
        const bool libraryA = !checked(ma.front()), libraryB = !checked(mb.front());
        const bool checkedA = checked(ma.back()), checkedB = checked(mb.back());
        if ((libraryA && checkedB) || (checkedA && libraryB)) return true;
        std::size_t i = 0, j = 0;
        while (i < ma.size() && j < mb.size()) {
            const std::size_t fa = search_.levels[ma[i]].file;
            const std::size_t fb = search_.levels[mb[j]].file;
            if (fa == fb && fa >= firstChecked_) return true;
            if (fa <= fb) ++i;
            if (fb <= fa) ++j;
        }
        return false;
    }

    // Whether a layout has a checked level: without one it can only meet
    // layouts that have.
    bool layoutHasChecked(std::span<const std::size_t> levels) const {
        if (everyPair_) return true;
        for (const std::size_t m : levels) {
            if (checked(m)) return true;
        }
        return false;
    }

  private:
    const NearSearch& search_;
    std::size_t firstChecked_;
    bool everyPair_;
};

}  // namespace krovane::near
