// The orientations of a whole grid, literally: one variant record, the
// 60-degree turn through a cached cell map, the top-to-bottom mirror image,
// and trimming to the open cells without breaking the half-cell shift of odd
// rows. These are the oracles: the fast canonical form works on
// the area's cells instead and must give what these give (checked by
// tests/canonical/canonical_form_test.cpp and fuzz/fuzz_canonical.cpp); it
// also hands the areas it cannot place to them (see canonical_form.h).
#pragma once

#include <cstdint>
#include <vector>

#include "collection/level.h"

namespace krovane::canonical {

// One orientation of a grid with its player position.
struct LevelVariant {
    std::vector<collection::CellCode> cells;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t playerColumn = 0;
    std::int32_t playerRow = 0;
    // 0-5 turns, plus 8 when mirrored.
    std::int32_t variantCode = 0;
};

// Where cell (column, row) lands after one turn, before the turned grid is
// shifted into place; values may be negative.
struct RotatedCell {
    std::int32_t newColumn;
    std::int32_t newRow;
};

RotatedCell rotatedCell(std::int32_t column, std::int32_t row);

// rotatedCell for every cell of the largest grid turned since the table was
// last released; it only grows, so turning allocates nothing once it has
// seen the largest grid.
class RotationTable {
  public:
    void ensureRotationTable(std::int32_t width, std::int32_t height);
    void releaseRotationTable();

    std::int32_t tableWidth() const { return entries_.empty() ? 0 : tableWidth_; }
    std::int32_t tableHeight() const { return entries_.empty() ? 0 : tableHeight_; }
    // Requires column < tableWidth() and row < tableHeight().
    const RotatedCell& at(std::int32_t column, std::int32_t row) const {
        return entries_[static_cast<std::size_t>(row) * static_cast<std::size_t>(tableWidth_) +
                        static_cast<std::size_t>(column)];
    }

  private:
    std::vector<RotatedCell> entries_;
    std::int32_t tableWidth_ = 0;
    std::int32_t tableHeight_ = 0;
};

// What the whole-grid transforms reuse from call to call: the rotation table
// and a spare grid that turned and realigned cells are built in, then
// swapped with the variant's own. One per thread.
struct TransformScratch {
    RotationTable rotationTable;
    std::vector<collection::CellCode> spareCells;
};

// Turns by 60 degrees clockwise (row 0 at the top), player included; cells
// no old cell reaches become CELL_BLOCKED. Drops the key.
void turnSixty(LevelVariant& variant, TransformScratch& scratch);

// Mirrors top to bottom. An even height first gains a CELL_WALL row at the
// bottom, so every row keeps its parity; `height` is updated.
void flipVertical(std::vector<collection::CellCode>& cells, std::int32_t width,
                  std::int32_t& height);

// Drops all-wall rows and columns around the grid; an odd number of top rows
// is removed by rebuilding the rows one cell wider.
void trimAndRealign(LevelVariant& variant, TransformScratch& scratch);

}  // namespace krovane::canonical
