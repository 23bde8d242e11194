// Bounds on how close two areas can come, by their line counts alone, before
// any cell is compared. Along each axis an area is a row of lines, each
// holding some open cells; a symmetry pairs A's three axes one to one with
// B's (each read forwards or backwards) and a translation shifts B's lines
// along A's. A cell that differs at some placement changes the count of one
// line per axis by one (for each of open cells, boxes and goals), so, axis
// by axis, the two differ in at least as many cells as their counts do,
// line by line as the placement lays them.
//
// Two bounds hold for every shift at once, and so rule out a pairing of
// axes, or a symmetry, without trying one: the eight largest counts of two
// axes, compared rank by rank (however the lines are shifted or reversed,
// their counts differ by at least that), and the lines at the ends. A shift
// that leaves more of one area's lines uncovered at an end than hold at
// most the limit's cells between them is past the limit: those cells differ
// whatever lies elsewhere.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "near/area.h"

namespace krovane::near {

// A's axes against B's by their eight largest counts of one kind: sums[i][j]
// is how far A's axis i and B's axis j are apart, rank by rank.
void largestApartByAxes(const std::array<NearArea::LargestLines, 3>& a,
                        const std::array<NearArea::LargestLines, 3>& b, std::int32_t (&sums)[3][3]);

// The symmetries (bits by place in ALL_SYMMETRIES) under which the two
// areas may come within `limit`, judged by their largest line counts alone:
// some one-to-one pairing of the axes must keep every pair of axes within
// the limit, for open cells, boxes and goals alike.
std::uint16_t symmetriesByLines(const NearArea& a, const NearArea& b, std::int32_t limit);
// False when no symmetry can bring the two within `limit` by the same test.
inline bool linesMayMatch(const NearArea& a, const NearArea& b, std::int32_t limit) {
    return symmetriesByLines(a, b, limit) != 0;
}

// The most lines from the first of the area's axis, and from its last,
// whose open cells come to at most `limit` (the axis' length when all of
// them do). Eight lines from each end are summed in one step, the rest one
// by one.
std::array<std::int32_t, 2> endLinesWithin(const NearArea& area, std::size_t axis,
                                           std::int32_t limit);

// The shifts from `first` to `last` (none when first > last).
struct ShiftRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// The shifts of B's first line past A's first (A's axis `linesA` lines
// long, B's `linesB`) that leave no more of A's lines uncovered at either
// end than `endsA` allows, nor of B's than `endsB` (each as endLinesWithin
// gives them, for the axes as laid): B's first line may lie past A's first
// by as many of A's first lines as stay within the limit, or before it by
// as many of B's, and the same at the last.
constexpr ShiftRange shiftsByEnds(std::array<std::int32_t, 2> endsA,
                                  std::array<std::int32_t, 2> endsB, std::int32_t linesA,
                                  std::int32_t linesB) {
    return {std::max(-endsB[0], linesA - linesB - endsA[1]),
            std::min(endsA[0], linesA - linesB + endsB[1])};
}

}  // namespace krovane::near
