#include "collection/grid_builder.h"

#include <algorithm>
#include <array>
#include <limits>

#include "collection/text.h"

namespace krovane {

namespace {

// The cell of every character, looked up rather than branched on, since
// level text mixes them at random. Walls are written as CELL_WALL at once;
// a level that turns out to have no player gets CELL_BLOCKED back.
constexpr std::array<CellCode, 256> makeCellForCharacter() {
    std::array<CellCode, 256> cells{};
    cells[static_cast<unsigned char>('#')] = CELL_WALL;
    cells[static_cast<unsigned char>('$')] = CELL_BOX;
    cells[static_cast<unsigned char>('*')] = CELL_BOX_ON_GOAL;
    cells[static_cast<unsigned char>('.')] = CELL_GOAL;
    cells[static_cast<unsigned char>('+')] = CELL_GOAL;
    return cells;
}

constexpr std::array<CellCode, 256> CELL_FOR_CHARACTER = makeCellForCharacter();

}  // namespace

std::unique_ptr<Level> buildGrid(std::span<std::string> rows, std::int64_t levelNumber) {
    if (rows.empty()) return nullptr;

    // The margin is the leftmost '#' column; the lowest row that has its first
    // '#' there fixes which rows are the half-indented ones.
    std::size_t margin = std::numeric_limits<std::size_t>::max();
    std::size_t referenceRow = 0;
    std::size_t maxLength = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        trimRight(rows[r]);
        maxLength = std::max(maxLength, rows[r].size());
        std::size_t firstWall = rows[r].find('#');
        if (firstWall != std::string::npos && firstWall <= margin) {
            margin = firstWall;
            referenceRow = r;
        }
    }
    if (margin == std::numeric_limits<std::size_t>::max()) return nullptr;

    const bool shifted = referenceRow % 2 == 0;
    std::size_t pairs = (maxLength - margin + 1) / 2 + (shifted ? 1 : 0);
    if (pairs == 0) return nullptr;

    auto level = std::make_unique<Level>();
    level->levelNumber = levelNumber;
    level->playerCell = -1;
    if (pairs > static_cast<std::size_t>(MAX_GRID_SIDE) ||
        rows.size() > static_cast<std::size_t>(MAX_GRID_SIDE)) {
        level->tooLarge = true;
        return level;
    }

    const std::int32_t W = static_cast<std::int32_t>(pairs) + 2;
    const std::int32_t H = static_cast<std::int32_t>(rows.size()) + 2;
    level->width = W;
    level->height = H;
    // Floor everywhere, then the frame: one fill for the grid rather than
    // one per row, which costs more than the row's text on short rows.
    level->cells.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), CELL_FLOOR);
    CellCode* grid = level->cells.data();
    std::fill_n(grid, W, CELL_OUTSIDE);
    std::fill_n(grid + static_cast<std::size_t>(H - 1) * W, W, CELL_OUTSIDE);
    for (std::int32_t y = 1; y < H - 1; ++y) {
        grid[static_cast<std::size_t>(y) * W] = CELL_OUTSIDE;
        grid[static_cast<std::size_t>(y) * W + W - 1] = CELL_OUTSIDE;
    }

    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The row without its margin, read in pairs of characters; an odd
        // last character pairs with a space.
        const std::string& row = rows[r];
        const char* text = row.data() + std::min(margin, row.size());
        const std::size_t length = row.size() - std::min(margin, row.size());
        const std::int32_t y = static_cast<std::int32_t>(r) + 1;
        CellCode* gridRow = grid + static_cast<std::size_t>(y) * W;
        const std::int32_t offset = (shifted && r % 2 == 1) ? 2 : 1;
        // Right to left, so the leftmost player mark of a row is the last kept.
        // A pair's second character is read even past the row's end, where
        // the string's terminating NUL stands for a floor like a space: half
        // the pairs are floors, so choosing must not branch.
        for (std::size_t j = (length + 1) / 2; j-- > 0;) {
            const char first = text[2 * j];
            const char second = text[2 * j + 1];
            const char c = first == ' ' ? second : first;
            const std::int32_t column = static_cast<std::int32_t>(j) + offset;
            gridRow[column] = CELL_FOR_CHARACTER[static_cast<unsigned char>(c)];
            if (c == '@' || c == '+') level->playerCell = y * W + column;
        }
    }

    if (level->playerCell < 0) {
        for (std::int32_t y = 1; y < H - 1; ++y) {
            CellCode* gridRow = level->cells.data() + static_cast<std::size_t>(y) * W;
            std::replace(gridRow + 1, gridRow + W - 1, CELL_WALL, CELL_BLOCKED);
        }
    }
    return level;
}

}  // namespace krovane
