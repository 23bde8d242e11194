// A player's area as a set of open cells, for comparing levels that are not
// the same puzzle, and how it is built from a canonical grid. Besides its
// cells (row by row, four bytes each, as a library's areas are held at
// once), an area keeps what the cheap bounds read before any placement:
// its open cells line by line along each of the three axes (q, r and
// s = -q - r), each axis' fewest, its widths along the axes, and for open
// cells, boxes and goals the eight largest counts of each axis.
// Turning, mirroring or moving an area only permutes, reverses and shifts
// its lines, so two areas differ in at least as many cells as those
// counts do (near/line_bounds.h); how close they come at their closest
// placement is near/placement_search.h, their keys up to symmetry and
// translation near/area_key.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "canonical/canonical_fields.h"
#include "canonical/symmetry.h"
#include "collection/level.h"
#include "support/lanes.h"

namespace krovane::near {

// Where a cell of an area lies, two bytes a coordinate: the areas of a
// whole library are held at once, and a level is at most 4,096 cells
// across, so every place an area is turned or shifted to fits.
struct AreaPoint {
    std::int16_t q = 0;
    std::int16_t r = 0;

    constexpr AreaPoint() = default;
    constexpr AreaPoint(canonical::AxialPoint p)  // NOLINT: a place is a place
        : q(static_cast<std::int16_t>(p.q)), r(static_cast<std::int16_t>(p.r)) {}
    constexpr operator canonical::AxialPoint() const { return {q, r}; }  // NOLINT
    bool operator==(const AreaPoint&) const = default;
};

// One open cell of an area: where it lies and its box and goal bits (the
// terrain is always floor), in four bytes, as a library's areas are held at
// once: fifteen bits a coordinate (every place an area is turned, shifted
// or drawn at lies within 16,383 of the origin) and the two contents bits.
class AreaCell {
  public:
    constexpr AreaCell() = default;
    constexpr AreaCell(AreaPoint at, collection::CellCode contents)
        : bits_(field(at.q) | field(at.r) << 15 |
                static_cast<std::uint32_t>(
                    (contents & (collection::BOX_BIT | collection::GOAL_BIT)) >> 5)
                    << 30) {}

    constexpr AreaPoint at() const {
        return canonical::AxialPoint{signedField(bits_), signedField(bits_ >> 15)};
    }
    constexpr collection::CellCode contents() const {
        return static_cast<collection::CellCode>((bits_ >> 30) << 5);
    }

  private:
    static constexpr std::uint32_t field(std::int16_t value) {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)) & 0x7FFF;
    }
    // The low fifteen bits as a signed number.
    static constexpr std::int32_t signedField(std::uint32_t bits) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits << 1)) >> 1;
    }

    std::uint32_t bits_ = 0;
};

// The lines across one axis, from line `first`; how many open cells lie on
// each is held by the area (NearArea::counts).
struct AxisLines {
    static constexpr std::size_t LANES = 8;

    std::int32_t first = 0;
    std::int32_t length = 0;
    std::int32_t least = 0;   // the fewest open cells on one of the lines
    std::uint32_t start = 0;  // where its counts begin in the area's

    std::int32_t last() const { return first + length - 1; }
    // Its counts padded with zeros to whole lanes of eight.
    std::size_t padded() const {
        return support::wholeLanes(static_cast<std::size_t>(length), LANES);
    }
};

struct NearArea {
    // The area in its canonical orientation, row by row and left to right
    // (by r, then q: compareAt looks cells up by that order).
    std::vector<AreaCell> cells;
    std::int32_t boxes = 0;
    std::int32_t goals = 0;
    // The open cells line by line along each axis (q, r, s): two areas
    // differ in at least as many cells as their counts differ, line by
    // line, at any placement.
    std::array<AxisLines, 3> lines;
    // The three axes' counts in one buffer, 16 bits each (a line holds at
    // most 4,096 cells), each axis padded with zeros to whole lanes so that
    // two areas' lines are compared eight at a time straight from here; one
    // block, as a search reads those of thousands of areas in turn.
    std::vector<std::int16_t> lineCounts;
    // The number of lines along each axis, smallest first: any symmetry only
    // permutes them.
    std::array<std::int32_t, 3> widths{};
    // For open cells, boxes and goals, each axis' eight largest line counts,
    // largest first (at most 255): however the lines are shifted, turned or
    // reversed, the counts of two areas differ by at least the differences
    // of these, rank by rank.
    using LargestLines = std::array<std::uint8_t, 8>;
    std::array<std::array<LargestLines, 3>, 3> largestLines{};  // [open, box, goal][axis]

    std::int32_t open() const { return static_cast<std::int32_t>(cells.size()); }
    std::span<const std::int16_t> counts(std::size_t axis) const {
        return {lineCounts.data() + lines[axis].start, lines[axis].padded()};
    }
};

// The open cells of a canonical grid (`cells`, form.canonicalWidth *
// canonicalHeight, as computeCanonicalForm hands them out).
NearArea nearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells);
// The same into `area`, reusing its buffers; without the boxes' and goals'
// `largestLines` (left zero) when only keys are wanted. An area with no
// open cell keeps the lines it had.
void fillNearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells, NearArea& area,
                  bool largestLines = true);

// Where the player stands in that area's coordinates.
canonical::AxialPoint canonicalPlayer(const canonical::CanonicalFields& form);

// Where the cell at `p` stands in the area's cells (which lie row by row),
// or -1 when `p` is not open in the area.
std::int32_t indexOfCell(const NearArea& area, canonical::AxialPoint p);

// What a comparison looks at: everything, the board alone (open or wall),
// or everything with the second area's boxes and goals swapped.
enum class CellView { Contents, Board, Reversed };

// A's contents as `view` compares them: none on the board alone.
constexpr collection::CellCode viewedContentsOfA(collection::CellCode contents, CellView view) {
    return view == CellView::Board ? 0 : contents;
}

// B's contents as `view` compares them with A's.
constexpr collection::CellCode viewedContents(collection::CellCode contents, CellView view) {
    switch (view) {
        case CellView::Board:
            return 0;
        case CellView::Reversed:
            return static_cast<collection::CellCode>(
                ((contents & collection::BOX_BIT) != 0 ? collection::GOAL_BIT : 0) |
                ((contents & collection::GOAL_BIT) != 0 ? collection::BOX_BIT : 0));
        case CellView::Contents:
            break;
    }
    return contents;
}

}  // namespace krovane::near
