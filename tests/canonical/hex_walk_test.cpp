#include "canonical/hex_walk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "collection/grid_builder.h"

namespace krovane {
namespace {

std::unique_ptr<Level> levelFrom(std::vector<std::string> rows) {
    return buildGrid(rows, 1);
}

// A grid of width 8 whose only free cells are `from` and `to`.
std::unique_ptr<Level> twoFreeCells(std::int32_t from, std::int32_t to) {
    auto level = std::make_unique<Level>();
    level->width = 8;
    level->height = 7;
    level->cells.assign(56, CELL_BLOCKED);
    level->cells[static_cast<std::size_t>(from)] = CELL_FLOOR;
    level->cells[static_cast<std::size_t>(to)] = CELL_GOAL;
    return level;
}

TEST(HexWalk, NeighboursFollowTheRowParity) {
    struct Case {
        std::int32_t cell;
        std::vector<std::int32_t> neighbours;
    };
    for (const Case& c : {Case{19, {18, 20, 10, 11, 26, 27}}, Case{27, {26, 28, 19, 20, 35, 36}}}) {
        for (std::int32_t other = 9; other < 47; ++other) {
            if (other == c.cell || other % 8 == 0 || other % 8 == 7) continue;
            bool adjacent = std::count(c.neighbours.begin(), c.neighbours.end(), other) > 0;
            auto level = twoFreeCells(c.cell, other);
            EXPECT_EQ(walkDistance(*level, c.cell, other), adjacent ? 1 : -1)
                << c.cell << " to " << other;
        }
    }
}

TEST(HexWalk, WalkDistanceCases) {
    // Player at the corridor's left end; a box two cells to the right of the
    // goal cuts the far end off.
    auto level = levelFrom({" # # # # # # # #", "#   @     . $   #", " # # # # # # # #"});
    const std::int32_t p = level->playerCell;
    EXPECT_EQ(walkDistance(*level, p, p), 0);
    EXPECT_EQ(walkDistance(*level, p, p + 1), 1);
    EXPECT_EQ(walkDistance(*level, p, p + 3), 3);  // the goal
    EXPECT_EQ(walkDistance(*level, p, p - 1), 1);
    EXPECT_EQ(walkDistance(*level, p, p + 4), -1);  // the box itself
    EXPECT_EQ(walkDistance(*level, p + 4, p + 4), -1);
    EXPECT_EQ(walkDistance(*level, p, p + 5), -1);  // behind the box
    EXPECT_EQ(walkDistance(*level, p, p + 6), -1);  // a wall
    Level empty;
    EXPECT_EQ(walkDistance(empty, 0, 0), -1);
}

TEST(HexWalk, FloodAreaPassesBoxesAndStopsAtWalls) {
    auto level = levelFrom({" # # # # #", "# @ $ # . #", " # # # # #"});
    std::vector<CellCode> area = floodArea(*level);
    const std::int32_t p = level->playerCell;
    EXPECT_EQ(area[static_cast<std::size_t>(p)], MARK_VISITED);
    EXPECT_EQ(area[static_cast<std::size_t>(p + 1)], MARK_VISITED);  // the box
    EXPECT_EQ(area[static_cast<std::size_t>(p + 2)], CELL_WALL);
    EXPECT_EQ(area[static_cast<std::size_t>(p + 3)], CELL_GOAL);  // beyond the wall
    EXPECT_EQ(std::count(area.begin(), area.end(), MARK_VISITED), 2);
    // An open level is bounded by the outside frame.
    auto open = levelFrom({"#   @"});
    area = floodArea(*open);
    EXPECT_EQ(std::count(area.begin(), area.end(), MARK_VISITED), 3);
}

}  // namespace
}  // namespace krovane
