#include "collection/grid_builder.h"

#include <gtest/gtest.h>

#include <random>

#include "grid_render.h"
#include "support/text.h"

namespace krovane::collection {
namespace {

using Rows = std::vector<std::string>;

struct GridCase {
    const char* name;
    Rows text;
    Rows grid;  // as drawn by renderGrid
};

// Cases print as their names, so that test names stay readable and the same
// from build to build.
void PrintTo(const GridCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<GridCase> gridCases() {
    return {
        {"OddReferenceRow",
         {" # # #", "# @ $ #", " # # #"},
         {"~~~~~~", "~###_~", "~#@$#~", "~###_~", "~~~~~~"}},
        {"EvenReferenceRowShiftsOddRows",
         {"# # # #", " # @ $ #", "# # # #"},
         {"~~~~~~~", "~####_~", "~_#@$#~", "~####_~", "~~~~~~~"}},
        {"SameIndentationChangesNothing",
         {"    # # #", "   # @ $ #", "    # # #"},
         {"~~~~~~", "~###_~", "~#@$#~", "~###_~", "~~~~~~"}},
        {"OddIndentationChangesNothing",
         {"  # # #", " # @ $ #", "  # # #"},
         {"~~~~~~", "~###_~", "~#@$#~", "~###_~", "~~~~~~"}},
        {"CharacterLeftOfEveryWallFallsIntoTheMargin",
         {" . # #", "  # @ #"},
         {"~~~~~", "~##_~", "~#@#~", "~~~~~"}},
        {"PairKeepsItsFirstCharacter", {"# #@# #"}, {"~~~~~~~", "~BBBB_~", "~~~~~~~"}},
        {"UnknownCharactersAreFloor",
         {"# - _ 7 #", " # @ #"},
         {"~~~~~~~~", "~#___#_~", "~_#@#__~", "~~~~~~~~"}},
        {"LowestThenLeftmostPlayerWins",
         {" # @ @ #", "# @ + #", " # # #"},
         {"~~~~~~", "~#__#~", "~#@.#~", "~###_~", "~~~~~~"}},
        {"PlusThatIsNotThePlayerLeavesAGoal",
         {" # + #", "# @ #"},
         {"~~~~~", "~#.#~", "~#@#~", "~~~~~"}},
        {"SingleRowWithoutPlayer", {"# # #"}, {"~~~~~~", "~BBB_~", "~~~~~~"}},
        {"ShortRowPaddedWithFloor",
         {" # # # # #", "# @ #"},
         {"~~~~~~~", "~#####~", "~#@#__~", "~~~~~~~"}},
    };
}

class GridBuilderTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridBuilderTest, BuildsTheBorderedHexGrid) {
    GridCase c = GetParam();
    auto level = buildGrid(c.text, 7);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelNumber, 7);
    EXPECT_FALSE(level->tooLarge);
    EXPECT_EQ(testing::renderGrid(*level), c.grid);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridBuilderTest, ::testing::ValuesIn(gridCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridBuilder, WorkedExamplesPlaceThePlayer) {
    Rows odd = {" # # #", "# @ $ #", " # # #"};
    EXPECT_EQ(buildGrid(odd, 1)->playerCell, 14);
    Rows even = {"# # # #", " # @ $ #", "# # # #"};
    auto level = buildGrid(even, 1);
    EXPECT_EQ(level->width, 7);
    EXPECT_EQ(level->height, 5);
    EXPECT_EQ(level->playerCell, 17);
}

TEST(GridBuilder, WallsStayBlockedWithoutAPlayer) {
    Rows rows = {" # # #", "# . $ #"};
    auto level = buildGrid(rows, 1);
    EXPECT_EQ(level->playerCell, -1);
    EXPECT_EQ(level->cells[static_cast<std::size_t>(level->width + 1)], CELL_BLOCKED);
}

TEST(GridBuilder, MarksALevelWiderThanTheLimitTooLarge) {
    // The second row fixes the layout unshifted, so its pairs are the width.
    std::string walls;
    for (int i = 0; i < MAX_GRID_SIDE - 1; ++i) walls += "# ";
    Rows exact = {" #", walls + "@"};
    Rows over = {" #", walls + "# @"};
    auto atLimit = buildGrid(exact, 1);
    EXPECT_FALSE(atLimit->tooLarge);
    EXPECT_EQ(atLimit->width - 2, MAX_GRID_SIDE);
    auto tooWide = buildGrid(over, 2);
    EXPECT_TRUE(tooWide->tooLarge);
    EXPECT_TRUE(tooWide->cells.empty());
    EXPECT_EQ(tooWide->playerCell, -1);
}

CellCode cellFor(char c) {
    switch (c) {
        case '#':
            return CELL_WALL;
        case '$':
            return CELL_BOX;
        case '*':
            return CELL_BOX_ON_GOAL;
        case '.':
        case '+':
            return CELL_GOAL;
        default:
            return CELL_FLOOR;
    }
}

struct PairRuleGrid {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t player = -1;
    std::vector<CellCode> cells;
};

// The grid of rows that each start with a wall at column 0 (so that the
// last row fixes which rows are shifted), placed pair by pair as the rule
// says.
PairRuleGrid pairRuleGrid(const Rows& rows) {
    std::size_t widest = 0;
    for (const std::string& row : rows) widest = std::max(widest, row.size());
    const bool shifted = (rows.size() - 1) % 2 == 0;
    PairRuleGrid grid;
    const auto W = grid.width = static_cast<std::int32_t>((widest + 1) / 2 + (shifted ? 1 : 0) + 2);
    const auto H = grid.height = static_cast<std::int32_t>(rows.size() + 2);
    grid.cells.assign(static_cast<std::size_t>(W * H), CELL_FLOOR);
    for (std::int32_t r = 0; r < H - 2; ++r) {
        const std::string& row = rows[static_cast<std::size_t>(r)];
        const std::int32_t start = (r + 1) * W + ((shifted && r % 2 == 1) ? 2 : 1);
        std::int32_t rowPlayer = -1;
        for (std::size_t j = 0; 2 * j < row.size(); ++j) {
            const char second = 2 * j + 1 < row.size() ? row[2 * j + 1] : ' ';
            const char c = row[2 * j] == ' ' ? second : row[2 * j];
            grid.cells[static_cast<std::size_t>(start) + j] = cellFor(c);
            if ((c == '@' || c == '+') && rowPlayer < 0)
                rowPlayer = start + static_cast<std::int32_t>(j);
        }
        if (rowPlayer >= 0) grid.player = rowPlayer;
    }
    for (std::int32_t k = 0; k < W * H; ++k) {
        CellCode& cell = grid.cells[static_cast<std::size_t>(k)];
        const std::int32_t column = k % W;
        const std::int32_t row = k / W;
        if (row == 0 || row == H - 1 || column == 0 || column == W - 1) {
            cell = CELL_OUTSIDE;
        } else if (grid.player < 0 && cell == CELL_WALL) {
            cell = CELL_BLOCKED;
        }
    }
    return grid;
}

// Rows of random characters, many of sixteen or more (placed eight pairs
// at a time where SSE2 is built, the last eight overlapping), are placed as
// the pair rule says: each pair's first character unless it is a space, and
// the player at the leftmost mark of the lowest row that has one. The
// reader's rows, indented alike, give the same grid: there every row is
// placed sixteen pairs at a time, rows of one to three steps, whose last
// steps read past the row's end and store past its last pair.
TEST(GridBuilder, LongRowsArePlacedPairByPair) {
    std::mt19937 rng(5);
    const char alphabet[] = {'#', ' ', '.', '$', '*', '@', '+', '-', 'x', '\xE9', ' ', ' '};
    int longRows = 0, threeStepRows = 0;
    LevelRows readerRows;
    for (int i = 0; i < 300; ++i) {
        Rows rows(1 + rng() % 5, "#");
        for (std::string& row : rows) {
            const std::size_t length = rng() % 80;
            for (std::size_t k = 0; k < length; ++k) row += alphabet[rng() % sizeof alphabet];
            row = std::string(support::trimmedRight(row));
            longRows += row.size() >= 16;
            threeStepRows += row.size() > 64;
        }
        const PairRuleGrid expected = pairRuleGrid(rows);
        auto level = buildGrid(rows, 1);
        ASSERT_TRUE(level) << i;
        ASSERT_EQ(level->width, expected.width) << i;
        ASSERT_EQ(level->cells, expected.cells) << i;
        ASSERT_EQ(level->playerCell, expected.player) << i;

        const std::string indent(rng() % 20, ' ');
        readerRows.clear();
        for (const std::string& row : rows) readerRows.add(indent + row, indent.size());
        auto read = buildGrid(readerRows, 1, std::move(level));
        ASSERT_TRUE(read) << i;
        ASSERT_EQ(read->width, expected.width) << i;
        ASSERT_EQ(read->height, expected.height) << i;
        ASSERT_EQ(read->cells, expected.cells) << i;
        ASSERT_EQ(read->playerCell, expected.player) << i;
    }
    EXPECT_GT(longRows, 300);
    EXPECT_GT(threeStepRows, 20);
}

// Rows pointed at and rows copied give the same rows and the same grid:
// rows pointed at are copied, with their offsets, before their bytes go,
// and a row copied after them makes every later row copied too. The bytes
// pointed at are overwritten once kept, so a row still read from them
// would show.
TEST(LevelRows, RowsPointedAtAreKeptBeforeTheirBytesGo) {
    const std::vector<std::string> rows = {"  # # # #", " #  @ $  #", "# . * + . #", " # # # #"};
    std::string buffer;
    std::vector<std::size_t> starts;
    for (const std::string& row : rows) {
        starts.push_back(buffer.size());
        buffer += row + "\r\n";
    }
    buffer += std::string(LevelRows::PADDING, '\0');
    LevelRows copied;
    for (const std::string& row : rows) copied.add(row, row.find('#'));
    const auto expected = buildGrid(copied, 1, nullptr);
    ASSERT_TRUE(expected);
    // k rows pointed at, then kept and their bytes overwritten; the rest
    // offered in place from other bytes (and so copied).
    for (std::size_t k = 0; k <= rows.size(); ++k) {
        std::string bytes = buffer, later = buffer;
        LevelRows mixed;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r == k) {
                mixed.keepText();
                std::fill(bytes.begin(), bytes.end(), 'x');
            }
            const std::string& source = r < k ? bytes : later;
            mixed.addInPlace(std::string_view(source).substr(starts[r], rows[r].size()),
                             rows[r].find('#'));
        }
        ASSERT_EQ(mixed.rowCount(), rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(mixed.row(r), rows[r]) << k;
        const auto level = buildGrid(mixed, 1, nullptr);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->width, expected->width) << k;
        EXPECT_EQ(level->cells, expected->cells) << k;
        EXPECT_EQ(level->playerCell, expected->playerCell) << k;
    }
}

}  // namespace
}  // namespace krovane::collection
