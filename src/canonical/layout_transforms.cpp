/*
 * Turns, flips and trims hexagonal grids stored row after row in one vector, keeping odd rows half
 * a cell to the right of even ones. A turn looks up each cell's new place in a table that grows on
 * demand and stays in the caller's scratch. Turns and realigning trims build their result in the
 * scratch's spare cells and swap it in, so buffers pass back and forth between calls and one
 * scratch serves one call at a time. Both move the player along with the cells, while the flip
 * knows only cells.
 */
#include "canonical/layout_transforms.h"

#include <algorithm>
#include <cstring>

#include "canonical/hex_grid.h"

namespace krovane::canonical {

// The grid's own turn, placed one column right: the rule the table has
// always used, exact for every cell of a grid.
RotatedCell rotatedCell(std::int32_t column, std::int32_t row) {
    const hex::DoubledPoint turned = hex::turnSixty(hex::toDoubled(column, row));
    // The extra column cancels out in turnSixty, which subtracts the smallest turned column from
    // every cell.
    return {hex::columnOf(turned) + 1, turned.y};
}

void RotationTable::ensureRotationTable(std::int32_t width, std::int32_t height) {
    // Without entries the stored sizes mean nothing; zeroing them makes the loops below fill the
    // whole table.
    if (entries_.empty()) tableWidth_ = tableHeight_ = 0;
    const std::int32_t oldWidth = tableWidth_;
    const std::int32_t oldHeight = tableHeight_;
    if (oldWidth >= width && oldHeight >= height) return;

    // Neither side shrinks here: a 10 by 4 table asked for 6 by 8 becomes 10 by 8.
    const std::int32_t newWidth = std::max(width, oldWidth);
    const std::int32_t newHeight = std::max(height, oldHeight);
    entries_.resize(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight));
    RotatedCell* entries = entries_.data();
    if (oldWidth < newWidth) {
        // A wider table has a longer stride, so old rows move towards the end, the last one first,
        // lest they overwrite rows still to be moved. From 4 to 5 columns, row 1 goes from entries
        // 4-7 to 5-8, overlapping itself, hence memmove. Row 0 is already in place.
        for (std::int32_t r = oldHeight - 1; r >= 1; --r) {
            std::memmove(entries + static_cast<std::size_t>(r) * newWidth,
                         entries + static_cast<std::size_t>(r) * oldWidth,
                         static_cast<std::size_t>(oldWidth) * sizeof(RotatedCell));
        }
        for (std::int32_t r = oldHeight - 1; r >= 0; --r) {
            for (std::int32_t c = oldWidth; c < newWidth; ++c) {
                entries[static_cast<std::size_t>(r) * newWidth + c] = rotatedCell(c, r);
            }
        }
    }
    tableWidth_ = newWidth;
    for (std::int32_t r = oldHeight; r < newHeight; ++r) {
        for (std::int32_t c = 0; c < newWidth; ++c) {
            entries[static_cast<std::size_t>(r) * newWidth + c] = rotatedCell(c, r);
        }
    }
    tableHeight_ = newHeight;
}

void RotationTable::releaseRotationTable() {
    entries_.clear();
    entries_.shrink_to_fit();
    tableWidth_ = tableHeight_ = 0;
}

void turnSixty(LevelVariant& v, TransformScratch& scratch) {
    if (v.cells.empty()) return;
    RotationTable& table = scratch.rotationTable;
    table.ensureRotationTable(v.width, v.height);
    // The turned corners bound the new grid: bottom left gives its first column, top right its
    // last, top left its first row and bottom right its last.
    const std::int32_t minColumn = table.at(0, v.height - 1).newColumn;
    const std::int32_t maxColumn = table.at(v.width - 1, 0).newColumn;
    const std::int32_t minRow = table.at(0, 0).newRow;
    const std::int32_t maxRow = table.at(v.width - 1, v.height - 1).newRow;
    const std::int32_t newWidth = maxColumn - minColumn + 1;
    const std::int32_t newHeight = maxRow - minRow + 1;

    std::vector<collection::CellCode>& turned = scratch.spareCells;
    // Refills the whole buffer, so nothing of an earlier call survives; places that no old cell
    // lands on stay blocked.
    turned.assign(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight),
                  collection::CELL_BLOCKED);
    const collection::CellCode* from = v.cells.data();
    for (std::int32_t r = 0; r < v.height; ++r) {
        const RotatedCell* row = &table.at(0, r);
        for (std::int32_t c = 0; c < v.width; ++c) {
            const std::size_t to = static_cast<std::size_t>(row[c].newRow - minRow) * newWidth +
                                   static_cast<std::size_t>(row[c].newColumn - minColumn);
            turned[to] = *from++;
        }
    }
    v.cells.swap(turned);

    // The player takes the same table lookup and offsets as the cells, so it must stand inside the
    // grid.
    const RotatedCell& player = table.at(v.playerColumn, v.playerRow);
    v.playerColumn = player.newColumn - minColumn;
    v.playerRow = player.newRow - minRow;
    v.width = newWidth;
    v.height = newHeight;
}

void flipVertical(std::vector<collection::CellCode>& cells, std::int32_t width,
                  std::int32_t& height) {
    const std::size_t w = static_cast<std::size_t>(width);
    // Mirrored rows i and height - 1 - i have equal parity only when the height is odd. Four rows
    // thus get a fifth of wall: 0 swaps with 4, 1 with 3, and the added wall ends up on top.
    if (height % 2 == 0) {
        cells.resize(static_cast<std::size_t>(height + 1) * w, collection::CELL_WALL);
        ++height;
    }
    for (std::int32_t i = 0; i < height / 2; ++i) {
        std::swap_ranges(cells.begin() + static_cast<std::ptrdiff_t>(i * w),
                         cells.begin() + static_cast<std::ptrdiff_t>((i + 1) * w),
                         cells.begin() + static_cast<std::ptrdiff_t>((height - 1 - i) * w));
    }
}

namespace {

// Drops the all-wall rows at the bottom and at the top. An odd number of
// top rows flips every row's parity; putting a wall in front of every other
// row, one cell wider, restores the half-cell shifts.
void trimRows(LevelVariant& v, TransformScratch& scratch) {
    collection::CellCode* cells = v.cells.data();
    std::size_t total = static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height);
    std::size_t trailing = 0;
    while (trailing < total && collection::isWall(cells[total - 1 - trailing])) ++trailing;
    // Wall cells are counted, not rows, and the division drops a partial row: 12 trailing walls at
    // width 5 remove 2 rows. A grid of walls alone ends with height 0, which leaves the scan from
    // the top nothing to do.
    v.height -= static_cast<std::int32_t>(trailing / static_cast<std::size_t>(v.width));

    total = static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height);
    std::size_t leading = 0;
    while (leading < total && collection::isWall(cells[leading])) ++leading;
    const std::int32_t k = static_cast<std::int32_t>(leading / static_cast<std::size_t>(v.width));

    if (k > 0 && k % 2 == 0) {
        std::memmove(cells, cells + static_cast<std::size_t>(k) * v.width,
                     static_cast<std::size_t>(v.height - k) * v.width);
        v.height -= k;
        v.playerRow -= k;
    } else if (k % 2 == 1) {
        const std::int32_t keptRows = v.height - k;
        const std::int32_t newWidth = v.width + 1;
        std::vector<collection::CellCode>& realigned = scratch.spareCells;
        realigned.resize(static_cast<std::size_t>(keptRows) * newWidth);
        for (std::int32_t i = 0; i < keptRows; ++i) {
            collection::CellCode* to = realigned.data() + static_cast<std::size_t>(i) * newWidth;
            const collection::CellCode* from = cells + static_cast<std::size_t>(i + k) * v.width;
            // Every cell must move by the same half cell. With k = 1, column 3 of old row 1 stood
            // at 3.5 and goes to column 4 of even row 0; column 3 of old row 2 stood at 3 and
            // keeps its column in odd row 1, now at 3.5.
            if (i % 2 == 0) {
                to[0] = collection::CELL_WALL;
                std::memcpy(to + 1, from, static_cast<std::size_t>(v.width));
            } else {
                std::memcpy(to, from, static_cast<std::size_t>(v.width));
                to[v.width] = collection::CELL_WALL;
            }
        }
        v.cells.swap(realigned);
        v.width = newWidth;
        v.height = keptRows;
        v.playerRow -= k;
        // Tests the new row, matching the rows that got their wall in front.
        if (v.playerRow % 2 == 0) ++v.playerColumn;
    }
}

// Drops the columns outside the span of open cells over all rows.
void trimColumns(LevelVariant& v) {
    collection::CellCode* cells = v.cells.data();
    std::int32_t left = v.width;
    std::int32_t right = 0;
    for (std::int32_t r = 0; r < v.height; ++r) {
        const collection::CellCode* row = cells + static_cast<std::size_t>(r) * v.width;
        // Both scans stop at the span found so far, so a row can only widen it. After a row open
        // in columns 3-5 (left 3, right 6), one open in 2-4 gives left 2 and right 6, one past the
        // last column.
        std::int32_t first = 0;
        while (first < left && collection::isWall(row[first])) ++first;
        left = std::min(left, first);
        std::int32_t last = v.width;
        while (last > right && collection::isWall(row[last - 1])) --last;
        right = std::max(right, last);
    }
    // With no open cell, left would still be the full width and the new width negative; this makes
    // it 0.
    if (right == 0) left = 0;
    if (left > 0 || right < v.width) {
        const std::int32_t newWidth = right - left;
        // Rows only move towards the front, so going from the top overwrites none still to be
        // read.
        for (std::int32_t r = 0; r < v.height; ++r) {
            std::memmove(cells + static_cast<std::size_t>(r) * newWidth,
                         cells + static_cast<std::size_t>(r) * v.width + left,
                         static_cast<std::size_t>(newWidth));
        }
        v.width = newWidth;
        v.playerColumn -= left;
    }
}

}  // namespace

void trimAndRealign(LevelVariant& v, TransformScratch& scratch) {
    // Rows go first, because realigning can add a column of walls that the column trim then
    // removes.
    trimRows(v, scratch);
    trimColumns(v);
    // The trims may leave old cells behind the shrunken grid; cutting them makes the vector's size
    // width times height again.
    v.cells.resize(static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height));
}

}  // namespace krovane::canonical
