// An orientation's tight grid: the least grid that holds the player's area
// in that orientation, found from the bounds of its points. The fast
// canonical form writes an orientation's cells, its player and the start of
// the player's region at the places it gives.
#pragma once

#include <cstdint>

#include "canonical/hex_grid.h"

namespace krovane::canonical {

// Where an orientation's cells land in its tight grid: its top row at 0 and
// even, its leftmost open cell in column 0. Moving x along with y keeps the
// lattice whatever the parity of minY; columns grow with x, so the extreme
// columns are those of the extreme x.
struct TightGrid {
    explicit TightGrid(const hex::Bounds& b) : minY(b.minY) {
        minColumn = column(b.minX, minY);
        width = column(b.maxX, minY) + 1;
        height = b.maxY - minY + 1;
        // (y - minY) * width + column(x, y) - minColumn, the constant parts
        // folded; a grid within the limits keeps every index well inside 32
        // bits.
        origin = -minY * width - minColumn;
    }

    // The column of the point (x, y) of the turned area.
    std::int32_t column(std::int32_t x, std::int32_t y) const {
        return hex::columnOf(hex::translate({x, y}, -minY, -minY)) - minColumn;
    }

    std::int32_t minY;
    std::int32_t minColumn = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t origin = 0;
};

}  // namespace krovane::canonical
