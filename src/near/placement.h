// Where one area lies over another: one of the twelve symmetries and a
// translation (an AreaPlacement), how the cells differ there, and the
// arithmetic of placements, which --similar's groups and pages need to lay
// every level of a group in the coordinates of one: placements compose
// (the second after the first) and invert, and the placements that lay
// one board exactly onto another are found cell by cell.
#pragma once

#include <cstdint>
#include <vector>

#include "canonical/symmetry.h"
#include "near/area.h"

namespace krovane::near {

// Where B lies over A: B's cell p goes to symmetry.apply(p) + offset.
struct AreaPlacement {
    canonical::Symmetry symmetry;
    canonical::AxialPoint offset;

    canonical::AxialPoint apply(canonical::AxialPoint p) const {
        const canonical::AxialPoint turned = symmetry.apply(p);
        return {turned.q + offset.q, turned.r + offset.r};
    }
};

// How the cells of two areas differ at one placement, counting each cell
// once: wall against open, else a box against none, else a goal against none.
struct CellDifferences {
    std::int32_t walls = 0;
    std::int32_t boxes = 0;
    std::int32_t goals = 0;

    std::int32_t total() const { return walls + boxes + goals; }
    bool operator==(const CellDifferences&) const = default;
};

struct ClosestPlacement {
    AreaPlacement placement;
    CellDifferences differences;
};

// `second` after `first`.
AreaPlacement composePlacements(const AreaPlacement& second, const AreaPlacement& first);
AreaPlacement inversePlacement(const AreaPlacement& placement);

// Every placement that lays B's open cells exactly onto A's (the board
// alone), one per symmetry that does, or only the first. The turned cells'
// first, row by row, must lie on A's first: that fixes the translation.
std::vector<AreaPlacement> boardPlacements(const NearArea& a, const NearArea& b,
                                           bool firstOnly = false);

// The differing cells of B placed over A, counted and, when `marks` is given,
// listed in A's coordinates.
CellDifferences compareAt(const NearArea& a, const NearArea& b, const AreaPlacement& placement,
                          CellView view, std::vector<canonical::AxialPoint>* marks = nullptr);

}  // namespace krovane::near
