/*
 * Packs the flooded area of a level into one column span per row plus a run of nibbles, and
 * unpacks the two into a grid again. keep() floods with row masks where the walk offers them and
 * cell by cell otherwise; both paths call startRows() before appending, then add spans and nibbles
 * in row order. No offsets are stored, so rebuild() has to read the nibbles in the same order,
 * counting them off by the span widths.
 */
#include "canonical/area_record.h"

#include <algorithm>
#include <bit>

#include "canonical/canonical_form.h"
#include "canonical/hex_grid.h"

namespace krovane::canonical {

namespace {

// The contents of an open cell, 0 to 3: its box and goal bits.
constexpr std::uint8_t contentsOf(collection::CellCode code) {
    // Moves the box and goal bits down to the bottom of the byte so they fit a nibble; rebuild()
    // shifts them back up by the same 5.
    return static_cast<std::uint8_t>((code & (collection::BOX_BIT | collection::GOAL_BIT)) >> 5);
}

}  // namespace

bool AreaRecord::keep(const collection::Level& level, HexWalk& walk) {
    // Cleared before the check, so a refused level does not leave the previous level's rows
    // behind.
    spans_.clear();
    nibbles_.clear();
    if (!hasCanonicalForm(level)) return false;
    width_ = level.width;
    if (walk.floodAreaRows(level)) {
        keepMaskedRows(level, walk.areaRows());
    } else {
        keepWalkedRows(level, walk);
    }
    const hex::CellPosition player = hex::cellPosition(level.playerCell, level.width);
    // Needs the firstRow_ set by startRows(), so it comes after the rows are kept. Columns do not
    // move, as the full width is kept.
    playerCell_ = hex::cellIndex(player.column, player.row - firstRow_, width_);
    return true;
}

void AreaRecord::startRows(std::int32_t top, std::int32_t bottom) {
    // An even shift keeps every row's parity, and so every cell's neighbours.
    firstRow_ = (top - 1) & ~1;
    // Leaves one row below the area for the bottom ring. With top 4 and bottom 6, firstRow_ is 2
    // and height_ 6: row 3 gets an empty span, rows 4 to 6 get real ones, and rebuilt rows 0 and 5
    // are ring.
    height_ = bottom + 2 - firstRow_;
    spans_.reserve(static_cast<std::size_t>(bottom - firstRow_));
    for (std::int32_t r = firstRow_ + 1; r < top; ++r) spans_.push_back({0, 0});
}

// An even-numbered cell opens a new byte in its low half and the next fills the high half, so
// codes 2 then 15 give 0xF2. The count runs on across rows, so a row may start in the middle of a
// byte.
void AreaRecord::keepCell(std::size_t& kept, std::uint8_t code) {
    if ((kept & 1) == 0) {
        nibbles_.push_back(code);
    } else {
        nibbles_.back() = static_cast<std::uint8_t>(nibbles_.back() | (code << 4));
    }
    ++kept;
}

void AreaRecord::keepMaskedRows(const collection::Level& level,
                                std::span<const std::uint64_t> rows) {
    // Both scans stop only at a non-zero mask, so the area must hold at least one cell.
    std::int32_t top = 0;
    while (rows[static_cast<std::size_t>(top)] == 0) ++top;
    std::int32_t bottom = static_cast<std::int32_t>(rows.size()) - 1;
    while (rows[static_cast<std::size_t>(bottom)] == 0) --bottom;
    startRows(top, bottom);
    std::size_t kept = 0;
    for (std::int32_t r = top; r <= bottom; ++r) {
        const std::uint64_t mask = rows[static_cast<std::size_t>(r)];
        // A mask with bits 1, 2 and 4 set gives first 1, last 4 and a count of 4, with column 3
        // stored as OFF_AREA. The mask must not be zero, which holds because a connected area
        // skips no row between top and bottom.
        const std::int32_t first = std::countr_zero(mask);
        const std::int32_t last = 63 - std::countl_zero(mask);
        spans_.push_back(
            {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last - first + 1)});
        const collection::CellCode* row = level.cells.data() + static_cast<std::size_t>(r) * width_;
        for (std::int32_t c = first; c <= last; ++c) {
            keepCell(kept, ((mask >> c) & 1) != 0 ? contentsOf(row[c]) : OFF_AREA);
        }
    }
}

void AreaRecord::keepWalkedRows(const collection::Level& level, HexWalk& walk) {
    const std::vector<collection::CellCode>& flooded = walk.floodArea(level);
    std::int32_t top = level.height;
    std::int32_t bottom = -1;
    for (const std::int32_t cell : walk.areaCells()) {
        const std::int32_t row = cell / level.width;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    startRows(top, bottom);
    const std::int32_t W = level.width;
    std::size_t kept = 0;
    for (std::int32_t r = top; r <= bottom; ++r) {
        const std::size_t rowStart = static_cast<std::size_t>(r) * static_cast<std::size_t>(W);
        std::int32_t first = W;
        std::int32_t last = -1;
        for (std::int32_t c = 1; c < W - 1; ++c) {
            if (flooded[rowStart + static_cast<std::size_t>(c)] != MARK_VISITED) continue;
            first = std::min(first, c);
            last = c;
        }
        // The area is connected, so every row between its first and last
        // holds some of it.
        spans_.push_back(
            {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last - first + 1)});
        for (std::int32_t c = first; c <= last; ++c) {
            const std::size_t i = rowStart + static_cast<std::size_t>(c);
            // The contents come from the level itself, as the flooded grid holds MARK_VISITED in
            // place of the area's codes.
            keepCell(kept, flooded[i] == MARK_VISITED ? contentsOf(level.cells[i]) : OFF_AREA);
        }
    }
}

// Relies on an earlier keep() that returned true. The grid starts as walls, then gets its ring,
// then the area's cells.
void AreaRecord::rebuild(collection::Level& level) const {
    const std::int32_t W = width_;
    const std::int32_t H = height_;
    level.width = W;
    level.height = H;
    level.playerCell = playerCell_;
    level.tooLarge = false;
    level.cells.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H),
                       collection::CELL_WALL);
    collection::CellCode* grid = level.cells.data();
    std::fill_n(grid, W, collection::CELL_OUTSIDE);
    std::fill_n(grid + static_cast<std::size_t>(H - 1) * static_cast<std::size_t>(W), W,
                collection::CELL_OUTSIDE);
    std::size_t at = 0;
    for (std::int32_t r = 0; r < H; ++r) {
        grid[static_cast<std::size_t>(r) * W] = collection::CELL_OUTSIDE;
        grid[static_cast<std::size_t>(r) * W + W - 1] = collection::CELL_OUTSIDE;
    }
    for (std::size_t s = 0; s < spans_.size(); ++s) {
        // Span 0 belongs to row 1, since row 0 is ring and has no span.
        const std::size_t rowStart = (s + 1) * static_cast<std::size_t>(W);
        // The nibble index advances for off-area cells too, because they were stored as well; an
        // empty span uses none.
        for (std::uint16_t k = 0; k < spans_[s].count; ++k, ++at) {
            const std::uint8_t code = nibble(at);
            if (code != OFF_AREA) {
                // A zero nibble is written too: it is an open cell without box or goal and must
                // replace the wall.
                grid[rowStart + spans_[s].first + k] = static_cast<collection::CellCode>(code << 5);
            }
        }
    }
}

}  // namespace krovane::canonical
