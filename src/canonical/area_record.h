// The player's area of a level kept compactly: all that its canonical form
// reads, so that a level whose form may never be needed (its layout
// invariant shared with no other level so far, layout_invariant.h) can drop
// its grid and still have its form computed later, exactly as from the
// level itself.
//
// What the form reads: the open cells of the player's area with their
// contents, the player's cell, and where the area lies against the grid's
// side columns and the parity of its rows (an area that reaches the first
// or last inner column is formed by the whole-grid procedure, whose
// realigning of odd rows can pull a border cell into its grid). So a record
// keeps the grid's width, the area's rows from the first even row above it
// (an even shift keeps every row's parity), and for each row the span of
// columns from its first area cell to its last, a nibble a cell (15 for a
// cell off the area, else its box and goal bits). rebuild() lays them into
// a grid with the builder's ring of CELL_OUTSIDE and walls elsewhere: the
// whole-grid procedure turns every inner cell off the area into a wall and
// keeps the ring, so both procedures see what they saw in the level.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "canonical/hex_walk.h"
#include "collection/level.h"

namespace krovane::canonical {

class AreaRecord {
  public:
    // Keeps the area of `level`, flooded with `walk`. False, keeping
    // nothing, for a level without a canonical form.
    bool keep(const collection::Level& level, HexWalk& walk);

    // Fills `level` (its buffers reused) with a grid whose canonical form
    // equals that of the level kept, field for field.
    void rebuild(collection::Level& level) const;

    // Bytes the record takes: its own, its spans' and its nibbles'.
    std::size_t bytes() const {
        return sizeof(*this) + spans_.size() * sizeof(Span) + nibbles_.size();
    }

  private:
    // One row of the area: its first column and its number of columns.
    struct Span {
        std::uint16_t first;
        std::uint16_t count;
    };
    static constexpr std::uint8_t OFF_AREA = 15;

    // The area's rows from the row masks of grids up to 64 cells wide.
    void keepMaskedRows(const collection::Level& level, std::span<const std::uint64_t> rows);
    // The area's rows from the cell-by-cell flood of wider grids.
    void keepWalkedRows(const collection::Level& level, HexWalk& walk);
    // Sets the rows kept for an area from row `top` to `bottom`, with the
    // empty spans of the rows above it from the even row.
    void startRows(std::int32_t top, std::int32_t bottom);
    // Appends one cell's nibble; `kept` counts them.
    void keepCell(std::size_t& kept, std::uint8_t code);
    // The nibble of cell `i` of the spans, in order.
    std::uint8_t nibble(std::size_t i) const {
        return static_cast<std::uint8_t>((nibbles_[i >> 1] >> ((i & 1) * 4)) & 15);
    }

    std::int32_t width_ = 0;
    // The level's row that becomes row 0 of the rebuilt grid (even), and
    // the rebuilt grid's height.
    std::int32_t firstRow_ = 0;
    std::int32_t height_ = 0;
    // The player's cell in the rebuilt grid.
    std::int32_t playerCell_ = -1;
    // One span per row from firstRow_ + 1 to the area's last row.
    std::vector<Span> spans_;
    std::vector<std::uint8_t> nibbles_;
};

}  // namespace krovane::canonical
