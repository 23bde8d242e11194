// The first step of the fast canonical form: the open cells of the player's
// area listed as points in doubled coordinates, with each cell's code and
// key code, and the extents that bound all twelve orientations at once.
// Trimming keeps exactly these cells, so everything else in an
// orientation's tight grid is wall.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "canonical/hex_grid.h"
#include "canonical/hex_walk.h"
#include "collection/level.h"

namespace krovane::canonical {

class AreaListing {
  public:
    // The cells of the player's area in one orientation, in doubled
    // coordinates; a structure of arrays, so that turning is a plain loop
    // the compiler can vectorise. Cell i of every orientation is the same
    // level cell, whose codes are codes()[i] and keyCodes()[i].
    struct Points {
        std::vector<std::int32_t> x;
        std::vector<std::int32_t> y;
    };

    // The area's points in 16 bits, when they fit (`usable`); then the
    // 32-bit points are made only if a placement needs them. The arrays,
    // and the codes', are padded to a multiple of eight by repeating the
    // last cell, which only writes its code again.
    struct NarrowPoints {
        std::vector<std::int16_t> x;
        std::vector<std::int16_t> y;
        bool usable = false;
    };

    // Lists the area of `level`, flooding it with `walk`: from row masks
    // when the grid is narrow enough for them, cell by cell otherwise.
    // False for an area that reaches the first or last inner column, which
    // the fast form hands to the whole-grid procedure.
    bool list(const collection::Level& level, HexWalk& walk);

    // The extents of the area's points, found as they were listed.
    const hex::Extents& extents() const { return extents_; }
    const NarrowPoints& narrow() const { return narrow_; }
    // The area's points in 32 bits, plain or mirrored, made from the 16-bit
    // ones the first time a level needs them.
    const Points& widePoints(bool mirrored);
    // One code and one key code per listed cell (and per padding cell).
    const collection::CellCode* codes() const { return codes_.data(); }
    const std::uint8_t* keyCodes() const { return keyCodes_.data(); }

  private:
    // Lists the cells from floodAreaRows' row masks.
    bool listByRows(const collection::Level& level, std::span<const std::uint64_t> rows);
    // The cells of the row masks, in row order, as points of `Coordinate`.
    template <typename Coordinate>
    void listRows(const collection::Level& level, std::span<const std::uint64_t> rows,
                  Coordinate* xs, Coordinate* ys);
    // Pads the 16-bit points and the codes to a multiple of eight.
    void padNarrow();
    // Lists the cells from the cell-by-cell flood, for wider grids.
    bool listByWalk(const collection::Level& level, HexWalk& walk);
    // Room for `count` cells in the points kept and in the codes.
    void resize(std::size_t count);
    // Keeps one cell as a 32-bit point with its codes.
    void keepCell(std::size_t slot, hex::DoubledPoint at, collection::CellCode code);
    // The extents of 32-bit points.
    static hex::Extents extentsOf(const Points& points);

    Points plain_;
    Points mirrored_;
    NarrowPoints narrow_;
    hex::Extents extents_;
    std::size_t count_ = 0;
    bool widePointsMade_ = false;
    std::vector<collection::CellCode> codes_;
    std::vector<std::uint8_t> keyCodes_;
};

}  // namespace krovane::canonical
