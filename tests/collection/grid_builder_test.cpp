#include "collection/grid_builder.h"

#include <gtest/gtest.h>

#include "grid_render.h"

namespace krovane {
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

}  // namespace
}  // namespace krovane
