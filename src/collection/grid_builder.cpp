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

// Where the level's text sits: the margin is the leftmost '#' column, and
// the lowest row that has its first '#' there fixes which rows are the
// half-indented ones.
struct TextLayout {
    std::size_t margin = std::numeric_limits<std::size_t>::max();
    std::size_t referenceRow = 0;
    std::size_t maxLength = 0;
};

TextLayout measureRows(std::span<const std::string_view> rows) {
    TextLayout layout;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        layout.maxLength = std::max(layout.maxLength, rows[r].size());
        const std::size_t firstWall = rows[r].find('#');
        if (firstWall != std::string_view::npos && firstWall <= layout.margin) {
            layout.margin = firstWall;
            layout.referenceRow = r;
        }
    }
    return layout;
}

// Floor everywhere, then the ring of CELL_OUTSIDE: one fill for the grid
// rather than one per row, which costs more than the row's text on short
// rows.
void fillFramedGrid(Level& level, std::int32_t W, std::int32_t H) {
    level.width = W;
    level.height = H;
    level.cells.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), CELL_FLOOR);
    CellCode* grid = level.cells.data();
    std::fill_n(grid, W, CELL_OUTSIDE);
    std::fill_n(grid + static_cast<std::size_t>(H - 1) * W, W, CELL_OUTSIDE);
    for (std::int32_t y = 1; y < H - 1; ++y) {
        grid[static_cast<std::size_t>(y) * W] = CELL_OUTSIDE;
        grid[static_cast<std::size_t>(y) * W + W - 1] = CELL_OUTSIDE;
    }
}

// One text row into grid row y, read in pairs of characters from the
// margin on; an odd last character pairs with a space. Right to left, so
// the leftmost player mark of a row is the last kept.
void placeRow(Level& level, std::string_view row, std::size_t margin, std::int32_t y,
              std::int32_t offset) {
    const std::int32_t W = level.width;
    const std::string_view text = row.substr(std::min(margin, row.size()));
    CellCode* gridRow = level.cells.data() + static_cast<std::size_t>(y) * W;
    const auto place = [&](std::size_t j, char first, char second) {
        const char c = first == ' ' ? second : first;
        const std::int32_t column = static_cast<std::int32_t>(j) + offset;
        gridRow[column] = CELL_FOR_CHARACTER[static_cast<unsigned char>(c)];
        if (c == '@' || c == '+') level.playerCell = y * W + column;
    };
    std::size_t pairs = text.size() / 2;
    if (text.size() % 2 == 1) place(pairs, text.back(), ' ');
    // Half the pairs are floors, so choosing must not branch.
    for (std::size_t j = pairs; j-- > 0;) place(j, text[2 * j], text[2 * j + 1]);
}

// A level without a player keeps its walls as CELL_BLOCKED.
void blockWalls(Level& level) {
    const std::int32_t W = level.width;
    for (std::int32_t y = 1; y < level.height - 1; ++y) {
        CellCode* gridRow = level.cells.data() + static_cast<std::size_t>(y) * W;
        std::replace(gridRow + 1, gridRow + W - 1, CELL_WALL, CELL_BLOCKED);
    }
}

}  // namespace

std::unique_ptr<Level> buildGrid(std::span<const std::string> rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare) {
    std::vector<std::string_view> trimmed;
    trimmed.reserve(rows.size());
    for (const std::string& row : rows) trimmed.push_back(trimmedRight(row));
    return buildGrid(std::span<const std::string_view>(trimmed), levelNumber, std::move(spare));
}

std::unique_ptr<Level> buildGrid(std::span<const std::string_view> rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare) {
    if (rows.empty()) return nullptr;
    const TextLayout layout = measureRows(rows);
    if (layout.margin == std::numeric_limits<std::size_t>::max()) return nullptr;

    const bool shifted = layout.referenceRow % 2 == 0;
    const std::size_t pairs = (layout.maxLength - layout.margin + 1) / 2 + (shifted ? 1 : 0);
    if (pairs == 0) return nullptr;

    std::unique_ptr<Level> level = reuseLevel(std::move(spare));
    level->levelNumber = levelNumber;
    level->playerCell = -1;
    if (pairs > static_cast<std::size_t>(MAX_GRID_SIDE) ||
        rows.size() > static_cast<std::size_t>(MAX_GRID_SIDE)) {
        level->tooLarge = true;
        return level;
    }

    fillFramedGrid(*level, static_cast<std::int32_t>(pairs) + 2,
                   static_cast<std::int32_t>(rows.size()) + 2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::int32_t offset = (shifted && r % 2 == 1) ? 2 : 1;
        placeRow(*level, rows[r], layout.margin, static_cast<std::int32_t>(r) + 1, offset);
    }
    if (level->playerCell < 0) blockWalls(*level);
    return level;
}

}  // namespace krovane
