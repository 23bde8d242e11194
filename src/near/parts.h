// The parts of the near-duplicate search, each in its own file: the pairs of
// --similar (similar.cpp, with the scan of layouts in layout_scan.h) and the
// groups of --same-board and --reversed (groups.cpp). searchNearDuplicates
// reads the levels, folds them into puzzles and layouts and hands them over.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "near/pair_rule.h"
#include "near/search.h"

namespace krovane::near {

// The puzzles of each layout: layout l's are puzzles [first[l], first[l + 1]).
struct Layouts {
    std::vector<std::uint32_t> firstPuzzle;

    std::size_t count() const { return firstPuzzle.size() - 1; }
    std::uint32_t begin(std::size_t layout) const { return firstPuzzle[layout]; }
    std::uint32_t end(std::size_t layout) const { return firstPuzzle[layout + 1]; }
};

// Fills a worker's scratch area with a layout's, with its largest line
// counts when asked.
using AreaSource = std::function<void(std::size_t layout, NearArea& area, bool largestLines)>;

// Progress of the comparison of layouts: done, of all, relations so far.
using Progress = std::function<void(std::uint64_t, std::uint64_t, std::uint64_t)>;

// Puts `items` into the order `order` gives (item order[p] to p), in place,
// and back again with `back`: the areas themselves are moved, never copied.
template <typename T>
void permute(std::vector<T>& items, const std::vector<std::size_t>& order, bool back) {
    std::vector<bool> done(items.size(), false);
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (done[start]) continue;
        // Follow the cycle through `start`, swapping each item into place.
        std::size_t at = start;
        while (true) {
            done[at] = true;
            const std::size_t next = order[at];
            if (next == start) break;
            if (back) {
                std::swap(items[start], items[next]);
            } else {
                std::swap(items[at], items[next]);
            }
            at = next;
        }
    }
}

// What each step ruled out and left is added to `statistics`.
void findSimilarPairs(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                      const NearSettings& settings, NearStatistics& statistics);
void findSameBoards(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                    const AreaSource& areaOf, unsigned workers);
void findReversed(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                  const AreaSource& areaOf, unsigned workers);

}  // namespace krovane::near
