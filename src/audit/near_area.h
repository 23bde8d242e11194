// A player's area as a set of open cells, for comparing levels that are not
// the same puzzle: how many cells two areas differ in at their closest
// placement (any of the twelve symmetries, any translation), and keys that
// tell when two areas are equal up to those, looking only at the board or
// with boxes and goals swapped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "canonical/canonical_fields.h"
#include "canonical/symmetry.h"
#include "collection/level.h"

namespace krovane {

// One open cell of an area: where it lies and its box and goal bits (the
// terrain is always floor).
struct AreaCell {
    AxialPoint at;
    CellCode contents = 0;  // BOX_BIT | GOAL_BIT
};

struct NearArea {
    // The area in its canonical orientation, row by row.
    std::vector<AreaCell> cells;
    std::int32_t boxes = 0;
    std::int32_t goals = 0;
    // The area's width along each of the grid's three axes (rows, and the
    // two diagonals), smallest first: any symmetry only permutes them.
    std::array<std::int32_t, 3> widths{};

    std::int32_t open() const { return static_cast<std::int32_t>(cells.size()); }
};

// The open cells of a canonical grid (`cells`, form.canonicalWidth *
// canonicalHeight, as computeCanonicalForm hands them out).
NearArea nearArea(const CanonicalFields& form, const std::vector<CellCode>& cells);

// Where the player stands in that area's coordinates.
AxialPoint canonicalPlayer(const CanonicalFields& form);

// What a comparison looks at: everything, the board alone (open or wall),
// or everything with the second area's boxes and goals swapped.
enum class CellView { Contents, Board, Reversed };

// The same string for two areas exactly when they are equal, as `view` sees
// them, under some symmetry and translation.
std::string areaKey(const NearArea& area, CellView view);

// How the cells of two areas differ at one placement, counting each cell
// once: wall against open, else a box against none, else a goal against none.
struct CellDifferences {
    std::int32_t walls = 0;
    std::int32_t boxes = 0;
    std::int32_t goals = 0;

    std::int32_t total() const { return walls + boxes + goals; }
    bool operator==(const CellDifferences&) const = default;
};

// Where B lies over A: B's cell p goes to symmetry.apply(p) + offset.
struct Placement {
    Symmetry symmetry;
    AxialPoint offset;
};

struct ClosestPlacement {
    Placement placement;
    CellDifferences differences;
};

// Finds the placement of B over A with the fewest differing cells, if that
// is at most `limit`; ties go to the first symmetry, then the first offset.
// Placements are bounded before any cell is compared: past the limit when
// the areas' extents along any axis differ by more than it, and a placement
// is given up once its count passes the best so far. Holds the scratch
// grids, so one search per thread.
class PlacementSearch {
  public:
    bool closest(const NearArea& a, const NearArea& b, std::int32_t limit, CellView view,
                 ClosestPlacement& found);

    // How many placements had their cells compared, so that tests can show
    // the search did the work they check.
    std::uint64_t placementsCompared() const { return compared_; }

  private:
    void drawA(const NearArea& a, std::int32_t pad);
    std::int32_t countAt(const std::vector<AreaCell>& placed, AxialPoint offset, std::int32_t openA,
                         std::int32_t limit) const;

    std::vector<std::uint8_t> gridA_;
    std::int32_t gridWidth_ = 0;
    AxialPoint gridOrigin_;
    std::vector<AreaCell> placed_;
    std::uint64_t compared_ = 0;
};

// The differing cells of B placed over A, counted and, when `marks` is given,
// listed in A's coordinates.
CellDifferences compareAt(const NearArea& a, const NearArea& b, const Placement& placement,
                          CellView view, std::vector<AxialPoint>* marks = nullptr);

// B's contents as `view` compares them with A's.
constexpr CellCode viewedContents(CellCode contents, CellView view) {
    switch (view) {
        case CellView::Board:
            return 0;
        case CellView::Reversed:
            return static_cast<CellCode>(((contents & BOX_BIT) != 0 ? GOAL_BIT : 0) |
                                         ((contents & GOAL_BIT) != 0 ? BOX_BIT : 0));
        case CellView::Contents:
            break;
    }
    return contents;
}

}  // namespace krovane
