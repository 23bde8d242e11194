#include "canonical/hex_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "canonical/hex_grid.h"
#include "collection/grid_builder.h"
#include "hex_text.h"

namespace krovane::canonical {
namespace {

std::unique_ptr<collection::Level> levelFrom(std::vector<std::string> rows) {
    return collection::buildGrid(rows, 1);
}

// A grid of width 8 whose only free cells are `from` and `to`.
std::unique_ptr<collection::Level> twoFreeCells(std::int32_t from, std::int32_t to) {
    auto level = std::make_unique<collection::Level>();
    level->width = 8;
    level->height = 7;
    level->cells.assign(56, collection::CELL_BLOCKED);
    level->cells[static_cast<std::size_t>(from)] = collection::CELL_FLOOR;
    level->cells[static_cast<std::size_t>(to)] = collection::CELL_GOAL;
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
    collection::Level empty;
    EXPECT_EQ(walkDistance(empty, 0, 0), -1);
}

TEST(HexWalk, FloodAreaPassesBoxesAndStopsAtWalls) {
    auto level = levelFrom({" # # # # #", "# @ $ # . #", " # # # # #"});
    std::vector<collection::CellCode> area = floodArea(*level);
    const std::int32_t p = level->playerCell;
    EXPECT_EQ(area[static_cast<std::size_t>(p)], MARK_VISITED);
    EXPECT_EQ(area[static_cast<std::size_t>(p + 1)], MARK_VISITED);  // the box
    EXPECT_EQ(area[static_cast<std::size_t>(p + 2)], collection::CELL_WALL);
    EXPECT_EQ(area[static_cast<std::size_t>(p + 3)], collection::CELL_GOAL);  // beyond the wall
    EXPECT_EQ(std::count(area.begin(), area.end(), MARK_VISITED), 2);
    // An open level is bounded by the outside frame.
    auto open = levelFrom({"#   @"});
    area = floodArea(*open);
    EXPECT_EQ(std::count(area.begin(), area.end(), MARK_VISITED), 3);
}

// The row-mask flood must find exactly the cells of the cell-by-cell flood:
// generated levels with boxes and walls inside, open levels, odd and even
// player rows, a maze-like level with a long winding area, and widths up
// to the 64-cell limit; wider grids are left to the cell-by-cell flood.
TEST(HexWalk, RowMaskFloodEqualsTheCellFlood) {
    std::mt19937 rng(5);
    std::vector<std::unique_ptr<collection::Level>> levels;
    for (int i = 0; i < 400; ++i) {
        levels.push_back(levelFrom(testing::randomLevel(rng, 1 + static_cast<int>(rng() % 300))));
    }
    levels.push_back(levelFrom({"#   @"}));
    levels.push_back(
        levelFrom({" # # # # # # #", "# @ #       #", " #   # # #   #", "#   #   #   #",
                   " #   #   #   #", "#       #   . #", " # # # # # # #"}));
    levels.push_back(levelFrom({"#" + std::string(120, ' ') + "@ #"}));
    levels.push_back(levelFrom({"#" + std::string(122, ' ') + "@#"}));
    int compared = 0;
    HexWalk rows;
    HexWalk cells;
    for (const auto& level : levels) {
        ASSERT_NE(level, nullptr);
        if (!rows.floodAreaRows(*level)) {
            EXPECT_TRUE(level->width > 64) << "width " << level->width;
            continue;
        }
        ++compared;
        const std::vector<collection::CellCode>& area = cells.floodArea(*level);
        for (std::int32_t r = 0; r < level->height; ++r) {
            for (std::int32_t c = 0; c < level->width; ++c) {
                const bool inner = r > 0 && r < level->height - 1 && c > 0 && c < level->width - 1;
                const bool flooded =
                    area[static_cast<std::size_t>(r * level->width + c)] == MARK_VISITED;
                const bool masked = (rows.areaRows()[static_cast<std::size_t>(r)] >> c) & 1;
                ASSERT_EQ(masked, flooded && inner) << "row " << r << " column " << c;
            }
        }
    }
    EXPECT_GT(compared, 300);
}

// The first cell a start reaches in a grid without a frame, flooded as row
// masks, against the cell-by-cell walk of the framed grid: every free start
// of random grids with boxes, narrow and 64 cells wide; a wider grid and a
// start that is not free are left to the walk.
TEST(HexWalk, RowMaskReachEqualsTheWalk) {
    std::mt19937 rng(9);
    HexWalk rows;
    HexWalk cells;
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        const std::int32_t W = i % 3 == 0 ? 64 : 1 + static_cast<std::int32_t>(rng() % 20);
        const std::int32_t H = 1 + static_cast<std::int32_t>(rng() % 12);
        const collection::CellCode kinds[] = {collection::CELL_FLOOR, collection::CELL_FLOOR,
                                              collection::CELL_FLOOR, collection::CELL_BOX,
                                              collection::CELL_GOAL,  collection::CELL_BLOCKED};
        std::vector<collection::CellCode> grid(static_cast<std::size_t>(W) *
                                               static_cast<std::size_t>(H));
        for (collection::CellCode& c : grid) c = kinds[rng() % 6];
        collection::Level framed;
        framed.width = W + hex::FRAME_COLUMNS;
        framed.height = H + hex::FRAME_ROWS;
        framed.cells = hex::frameGrid(grid, W, H, collection::CELL_BLOCKED);
        for (std::int32_t start = 0; start < W * H; start += 1 + i % 5) {
            const std::int32_t fast = rows.firstReachedCell(grid, W, H, start);
            if (!collection::isFreeCell(grid[static_cast<std::size_t>(start)])) {
                EXPECT_EQ(fast, -1);
                continue;
            }
            const std::vector<collection::CellCode>& reached =
                cells.floodReach(framed, hex::framedCell(start, W));
            std::int32_t expected = -1;
            for (std::int32_t cell = 0; cell < W * H && expected < 0; ++cell) {
                if (reached[static_cast<std::size_t>(hex::framedCell(cell, W))] == MARK_VISITED) {
                    expected = cell;
                }
            }
            ASSERT_EQ(fast, expected) << i << " start " << start;
            ++compared;
        }
    }
    EXPECT_GT(compared, 2000);
    const std::vector<collection::CellCode> wide(65 * 2, collection::CELL_FLOOR);
    EXPECT_EQ(rows.firstReachedCell(wide, 65, 2, 3), -1);
}

}  // namespace
}  // namespace krovane::canonical
