// The parts of the near-duplicate search, each in its own file: the pairs of
// --similar (near_similar.cpp) and the groups of --same-board and --reversed
// (near_groups.cpp). searchNearDuplicates reads the levels, folds them into
// puzzles and layouts and hands them over.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "audit/near_duplicates.h"
#include "audit/near_rule.h"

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

void findSimilarPairs(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                      const NearSettings& settings);
void findSameBoards(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                    const AreaSource& areaOf, unsigned workers);
void findReversed(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                  const AreaSource& areaOf, unsigned workers);

}  // namespace krovane::near
