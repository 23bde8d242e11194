/*
 * Checks the turning, flipping and trimming of hexagonal levels stored row by row in a rectangle.
 * Small cases pin the cell rule and the transforms to hand-written results, then random levels go
 * through turns and flips until the starting layout must come back. Turning and flipping can
 * enlarge the rectangle with filler cells, so the round trips call trimAndRealign after each step.
 * The transforms work in place, and one TransformScratch is carried between turns and trims.
 */
#include "canonical/layout_transforms.h"

#include <gtest/gtest.h>

#include <random>

#include "canonical/canonical_form.h"
#include "collection/grid_builder.h"
#include "hex_text.h"

namespace krovane::canonical {
namespace {

constexpr collection::CellCode Bk = collection::CELL_BLOCKED, Wl = collection::CELL_WALL,
                               F = collection::CELL_FLOOR;

LevelVariant variant(std::int32_t width, std::int32_t height,
                     std::vector<collection::CellCode> cells, std::int32_t playerColumn,
                     std::int32_t playerRow) {
    LevelVariant v;
    v.cells = std::move(cells);
    v.width = width;
    v.height = height;
    v.playerColumn = playerColumn;
    v.playerRow = playerRow;
    return v;
}

TEST(LayoutTransforms, RotatedCellFollowsTheIntegerRule) {
    // The rule the turn is defined by, written out independently of the
    // grid geometry the code derives it from.
    for (std::int32_t row = 0; row < 300; ++row) {
        for (std::int32_t column = 0; column < 300; ++column) {
            // Cell (5, 3) goes to row 5 + 4 / 2 = 7 and column 1 - 3 + 7 / 2 = 1. No dividend is
            // negative here, so integer division rounds down.
            const std::int32_t newRow = column + (row + 1) / 2;
            const RotatedCell r = rotatedCell(column, row);
            ASSERT_EQ(r.newRow, newRow) << column << "," << row;
            ASSERT_EQ(r.newColumn, 1 - row + newRow / 2) << column << "," << row;
        }
    }
}

TEST(LayoutTransforms, RotatedCellSamples) {
    struct Sample {
        std::int32_t column, row, newColumn, newRow;
    };
    // Cell (0, 2) turns to column -1: a bare turn can leave the rectangle, and turnSixty has to
    // shift the result so that columns start at 0.
    for (Sample s : {Sample{0, 0, 1, 0}, Sample{1, 0, 1, 1}, Sample{2, 0, 2, 2}, Sample{0, 1, 0, 1},
                     Sample{0, 2, -1, 1}, Sample{0, 3, -1, 2}, Sample{5, 3, 1, 7}}) {
        RotatedCell r = rotatedCell(s.column, s.row);
        EXPECT_EQ(r.newColumn, s.newColumn) << s.column << "," << s.row;
        EXPECT_EQ(r.newRow, s.newRow) << s.column << "," << s.row;
    }
}

TEST(LayoutTransforms, TurnSixtyExamples) {
    struct Case {
        LevelVariant in;
        std::int32_t width, height;
        std::vector<collection::CellCode> cells;
        std::int32_t playerColumn, playerRow;
    };
    // In the 3 by 1 case the cells land in columns 1, 1, 2 of rows 0, 1, 2. Shifted left by one
    // they need 2 by 3 cells, and places that no cell reached are blocked. In the last case the
    // player stays on f, which moves from (2, 1) to (1, 3).
    std::vector<Case> cases = {
        {variant(1, 1, {'a'}, 0, 0), 1, 1, {'a'}, 0, 0},
        {variant(3, 1, {'a', 'b', 'c'}, 0, 0), 2, 3, {'a', Bk, 'b', Bk, Bk, 'c'}, 0, 0},
        {variant(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'}, 2, 1),
         3,
         4,
         {Bk, 'a', Bk, 'd', 'b', Bk, Bk, 'e', 'c', Bk, 'f', Bk},
         1,
         3},
    };
    TransformScratch scratch;
    for (Case& c : cases) {
        turnSixty(c.in, scratch);
        EXPECT_EQ(c.in.width, c.width);
        EXPECT_EQ(c.in.height, c.height);
        EXPECT_EQ(c.in.cells, c.cells);
        EXPECT_EQ(c.in.playerColumn, c.playerColumn);
        EXPECT_EQ(c.in.playerRow, c.playerRow);
    }
}

TEST(LayoutTransforms, FlipVertical) {
    std::vector<collection::CellCode> four = {'a', 'a', 'b', 'b', 'c', 'c', 'd', 'd'};
    std::int32_t height = 4;
    // Alternate rows are offset by half a cell, so a row must keep its parity. With height 4, row
    // 0 would land on row 3; the added wall row makes it row 4. An odd height such as 3 keeps
    // parity by itself and does not grow.
    flipVertical(four, 2, height);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(four,
              (std::vector<collection::CellCode>{Wl, Wl, 'd', 'd', 'c', 'c', 'b', 'b', 'a', 'a'}));
    std::vector<collection::CellCode> three = {'a', 'b', 'c'};
    height = 3;
    flipVertical(three, 1, height);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(three, (std::vector<collection::CellCode>{'c', 'b', 'a'}));
}

TEST(LayoutTransforms, TrimAndRealignExamples) {
    TransformScratch scratch;
    // The floor cells sit in column 1 of rows 1 and 2. Dropping one row at the top swaps odd and
    // even rows, so the columns must be realigned: the cells end in columns 1 and 0, and the
    // player moves along.
    LevelVariant odd = variant(3, 4, {Bk, Bk, Bk, Bk, F, Bk, Bk, F, Bk, Bk, Bk, Bk}, 1, 1);
    trimAndRealign(odd, scratch);
    EXPECT_EQ(odd.width, 2);
    EXPECT_EQ(odd.height, 2);
    EXPECT_EQ(odd.cells, (std::vector<collection::CellCode>{Bk, F, F, Bk}));
    EXPECT_EQ(odd.playerColumn, 1);
    EXPECT_EQ(odd.playerRow, 0);

    LevelVariant single = variant(3, 3, {Bk, Bk, Bk, Bk, F, Bk, Bk, Bk, Bk}, 1, 1);
    trimAndRealign(single, scratch);
    EXPECT_EQ(single.width, 1);
    EXPECT_EQ(single.height, 1);
    EXPECT_EQ(single.cells, std::vector<collection::CellCode>{F});
    EXPECT_EQ(single.playerColumn, 0);
    EXPECT_EQ(single.playerRow, 0);
}

TEST(LayoutTransforms, RotationTableKeepsEveryEntryRightAsItGrows) {
    // Growing in width moves the rows already held; every entry must still
    // be the cell's own turn, whichever way the table grew.
    RotationTable table;
    // The sizes grow the table in width, then in height, ask for less than it holds, and widen it
    // again with a smaller height.
    for (auto [width, height] : {std::pair{5, 5}, {8, 3}, {8, 9}, {2, 2}, {11, 4}}) {
        table.ensureRotationTable(width, height);
        ASSERT_GE(table.tableWidth(), width);
        ASSERT_GE(table.tableHeight(), height);
        // The loops cover the table's own size, not the requested one, so entries kept from
        // earlier calls are checked too.
        for (std::int32_t r = 0; r < table.tableHeight(); ++r) {
            for (std::int32_t c = 0; c < table.tableWidth(); ++c) {
                EXPECT_EQ(table.at(c, r).newColumn, rotatedCell(c, r).newColumn);
                EXPECT_EQ(table.at(c, r).newRow, rotatedCell(c, r).newRow);
            }
        }
    }
    table.releaseRotationTable();
    table.ensureRotationTable(3, 2);
    EXPECT_EQ(table.at(2, 1).newRow, rotatedCell(2, 1).newRow);
}

// A trimmed variant of a random level's area, as the canonical form builds it.
LevelVariant trimmedArea(std::mt19937& rng) {
    std::vector<std::string> rows = testing::randomLevel(rng, 30);
    auto level = collection::buildGrid(rows, 1);
    std::vector<collection::CellCode> cells;
    const CanonicalForm form = computeCanonicalForm(*level, &cells).value();
    // The player cell is an index counted row by row: with width 7, cell 16 is column 2, row 2.
    return variant(form.canonicalWidth, form.canonicalHeight, cells,
                   form.canonicalPlayerCell % form.canonicalWidth,
                   form.canonicalPlayerCell / form.canonicalWidth);
}

// Same layout: equal size and player, and every cell the same apart from the
// two wall codes, which encode alike.
void expectSameLayout(const LevelVariant& a, const LevelVariant& b) {
    // A size mismatch ends this helper here, before the loop below indexes both cell lists by the
    // same position.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_EQ(a.playerColumn, b.playerColumn);
    EXPECT_EQ(a.playerRow, b.playerRow);
    auto norm = [](collection::CellCode c) {
        return (c & collection::TERRAIN_MASK) != 0 ? collection::CELL_WALL : c;
    };
    for (std::size_t i = 0; i < a.cells.size(); ++i) EXPECT_EQ(norm(a.cells[i]), norm(b.cells[i]));
}

TEST(LayoutTransforms, SixTurnsOrTwoFlipsGiveTheLayoutBack) {
    std::mt19937 rng(7);
    TransformScratch scratch;
    for (int round = 0; round < 20; ++round) {
        LevelVariant start = trimmedArea(rng);
        LevelVariant turned = start;
        // Six turns of sixty degrees make a full circle.
        for (int t = 0; t < 6; ++t) {
            turnSixty(turned, scratch);
            trimAndRealign(turned, scratch);
        }
        expectSameLayout(turned, start);

        LevelVariant flipped = start;
        for (int f = 0; f < 2; ++f) {
            flipVertical(flipped.cells, flipped.width, flipped.height);
            // The new height is needed here, because flipVertical may just have added a row:
            // player row 0 of 4 becomes 5 - 1 - 0 = 4.
            flipped.playerRow = flipped.height - 1 - flipped.playerRow;
            trimAndRealign(flipped, scratch);
        }
        expectSameLayout(flipped, start);
    }
}

}  // namespace
}  // namespace krovane::canonical
