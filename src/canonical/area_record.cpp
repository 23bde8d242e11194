#include "canonical/area_record.h"

#include <algorithm>

#include "canonical/canonical_form.h"
#include "canonical/hex_grid.h"

namespace krovane::canonical {

bool AreaRecord::keep(const collection::Level& level, HexWalk& walk) {
    spans_.clear();
    nibbles_.clear();
    if (!hasCanonicalForm(level)) return false;
    const std::vector<collection::CellCode>& flooded = walk.floodArea(level);
    std::int32_t top = level.height;
    std::int32_t bottom = -1;
    for (const std::int32_t cell : walk.areaCells()) {
        const std::int32_t row = cell / level.width;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    width_ = level.width;
    // An even shift keeps every row's parity, and so every cell's neighbours.
    firstRow_ = (top - 1) & ~1;
    height_ = bottom + 2 - firstRow_;
    const hex::CellPosition player = hex::cellPosition(level.playerCell, level.width);
    playerCell_ = hex::cellIndex(player.column, player.row - firstRow_, width_);
    keepRows(level, flooded, top, bottom);
    return true;
}

void AreaRecord::keepRows(const collection::Level& level,
                          const std::vector<collection::CellCode>& flooded, std::int32_t top,
                          std::int32_t bottom) {
    const std::int32_t W = level.width;
    std::size_t kept = 0;
    for (std::int32_t r = firstRow_ + 1; r <= bottom; ++r) {
        const std::size_t rowStart = static_cast<std::size_t>(r) * static_cast<std::size_t>(W);
        std::int32_t first = W;
        std::int32_t last = -1;
        for (std::int32_t c = 1; r >= top && c < W - 1; ++c) {
            if (flooded[rowStart + static_cast<std::size_t>(c)] != MARK_VISITED) continue;
            first = std::min(first, c);
            last = c;
        }
        const std::int32_t count = last < first ? 0 : last - first + 1;
        spans_.push_back(
            {static_cast<std::uint16_t>(count > 0 ? first : 0), static_cast<std::uint16_t>(count)});
        for (std::int32_t c = first; c <= last; ++c) {
            const std::size_t i = rowStart + static_cast<std::size_t>(c);
            const std::uint8_t code =
                flooded[i] == MARK_VISITED
                    ? static_cast<std::uint8_t>(level.cells[i] &
                                                (collection::BOX_BIT | collection::GOAL_BIT)) >>
                          5
                    : OFF_AREA;
            if ((kept & 1) == 0)
                nibbles_.push_back(code);
            else
                nibbles_.back() = static_cast<std::uint8_t>(nibbles_.back() | (code << 4));
            ++kept;
        }
    }
}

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
        const std::size_t rowStart = (s + 1) * static_cast<std::size_t>(W);
        for (std::uint16_t k = 0; k < spans_[s].count; ++k, ++at) {
            const std::uint8_t code = nibble(at);
            if (code != OFF_AREA) {
                grid[rowStart + spans_[s].first + k] = static_cast<collection::CellCode>(code << 5);
            }
        }
    }
}

}  // namespace krovane::canonical
