#include "canonical/layout_invariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include "canonical/canonical_form.h"
#include "collection/grid_builder.h"
#include "hex_text.h"

namespace krovane::canonical {
namespace {

using Rows = std::vector<std::string>;

LayoutInvariant invariantOf(const Rows& rows) {
    auto level = collection::buildGrid(rows, 1);
    return layoutInvariant(*level);
}

std::string keyOf(const collection::Level& level) {
    std::optional<CanonicalForm> form = computeCanonicalForm(level);
    if (!form) return "none";
    return std::string(reinterpret_cast<const char*>(form->keyBytes.get()),
                       static_cast<std::size_t>(form->keyLength)) +
           "/" + std::to_string(form->canonicalWidth) + "x" + std::to_string(form->canonicalHeight);
}

TEST(LayoutInvariant, DescribesACellByItsContentsAndItsNeighboursAsAMultiset) {
    // Row 1 of this grid: border, then a box, the player on floor, a goal, a
    // box on a goal; row 2 below it holds floor cells.
    const Rows rows = {" # # # # #", "# $ @ . * #", " #       #", "  # # # #"};
    auto level = collection::buildGrid(rows, 1);
    const std::int32_t W = level->width;
    const std::int32_t player = level->playerCell;
    const std::int32_t row = player / W;
    struct Case {
        std::int32_t cell;
        std::uint32_t description;
    };
    // Floor counts in bits 0-2, boxes 3-5, the cell's own contents in bits
    // 6-7, goals 8-10, boxes on goals 11-13.
    const Case cases[] = {
        // The player's floor cell: a box left, a goal right, two floor below.
        {player, 2u + (1u << 3) + (1u << 8)},
        // The goal: floor left (the player's), box on goal right, two floor below.
        {player + 1, (2u << 6) + 3u + (1u << 11)},
        // The box: floor right, and below it one or two floor cells by parity.
        {player - 1, (1u << 6) + 1u + (row % 2 == 1 ? 2u : 1u)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutInvariantMaker::describeCell(*level, c.cell), c.description) << c.cell;
    }
}

// All twelve orientations, and moves within the grid, give one value.
void expectUnchangedByMoves(const Rows& rows, const std::string& name) {
    const LayoutInvariant reference = invariantOf(rows);
    EXPECT_NE(reference, NO_AREA_INVARIANT) << name;
    for (int mirror = 0; mirror < 2; ++mirror) {
        for (int turns = 0; turns < 6; ++turns) {
            EXPECT_EQ(invariantOf(testing::orientText(rows, turns, mirror == 1)), reference)
                << name << " turns " << turns << " mirror " << mirror;
        }
    }
    EXPECT_EQ(invariantOf(testing::orientText(rows, 0, false, 3)), reference) << name;
    // Far to the right: a grid over 64 cells wide, flooded cell by cell
    // instead of by row masks.
    Rows far = testing::orientText(rows, 1, true);
    const std::size_t first = far[0].find('#');
    far[0].resize(first + 150, ' ');
    far[0] += '#';
    auto wide = collection::buildGrid(far, 1);
    ASSERT_GT(wide->width, 64) << name;
    EXPECT_EQ(layoutInvariant(*wide), reference) << name << " wide";
}

TEST(LayoutInvariant, UnchangedByTurnsMirrorsAndMoves) {
    const std::vector<Rows> handMade = {
        {" # # # # #", "# @ $ .   #", " #   $ . #", "  # # # #"},
        {"   # # # #", "  #   .   #", " # $ # $   #", "#   @   .   #", " # # # # # #"},
        {" # # # # # #", "# . $ @ $ . #", " # # # # # #"},
        {"  # # #", " #     #", "#   @   #", " #     #", "  # # #"},
    };
    for (std::size_t i = 0; i < handMade.size(); ++i) {
        expectUnchangedByMoves(handMade[i], "hand-made " + std::to_string(i));
    }
    std::mt19937 rng(2027);
    for (int i = 0; i < 40; ++i) {
        expectUnchangedByMoves(testing::randomLevel(rng, 10 + i * 2),
                               "random " + std::to_string(i));
    }
}

TEST(LayoutInvariant, ReadsThePlayersAreaOnly) {
    const Rows base = {" # # # # #", "# @ $ .   #", " #   $ . #", "  # # # #"};
    struct Case {
        const char* what;
        Rows rows;
        Rows against;
        bool same;
    };
    const Case cases[] = {
        {"decorated outside",
         {" # # # # #   # $ .", "# @ $ .   # # . # $", " #   $ . #", "  # # # #  #  #"},
         base,
         true},
        {"player elsewhere in the area",
         {" # # # # #", "#   $ .   #", " # @ $ . #", "  # # # #"},
         base,
         true},
        {"a box sealed away",
         {" # # # # # #", "# @ $ .   # $ #", " #   $ . # # #", "  # # # #"},
         base,
         true},
        {"a box moved", {" # # # # #", "# @   . $ #", " #   $ . #", "  # # # #"}, base, false},
        {"a goal under a box",
         {" # # # # #", "# @ * .   #", " #   $ . #", "  # # # #"},
         base,
         false},
        {"a cell walled", {" # # # # #", "# @ $ . # #", " #   $ . #", "  # # # #"}, base, false},
        // Each cell of a corridor of three has the same neighbours whether it
        // runs straight or bends: the invariant alone cannot tell them apart.
        {"three in a row against three bent",
         {" # # #", "# @ #", " #   #", "  #   #", "   # #"},
         {" # # # #", "# @     #", " # # # #"},
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(invariantOf(c.rows) == invariantOf(c.against), c.same) << c.what;
    }
}

// `beside` drawn to the right of `rows`, its player taken away: cells the
// player cannot reach, or more of its area where the two touch.
void addBeside(Rows& rows, Rows beside) {
    std::size_t wide = 0;
    for (const std::string& row : rows) wide = std::max(wide, row.size());
    rows.resize(std::max(rows.size(), beside.size()));
    for (std::size_t r = 0; r < beside.size(); ++r) {
        std::replace(beside[r].begin(), beside[r].end(), '@', '.');
        rows[r].resize(wide + 1, ' ');
        rows[r] += beside[r];
    }
}

// A level turned and mirrored at random, its grid widened by a wall up to
// 150 cells to the right, so that it spans one to four chunks of sixteen
// columns or more than 64 columns.
std::unique_ptr<collection::Level> placedLevel(std::mt19937& rng, const Rows& rows) {
    Rows placed = testing::orientText(rows, static_cast<int>(rng() % 6), rng() % 2 == 1);
    const std::size_t first = placed[0].find('#');
    placed[0].resize(first + 2 * (rng() % 76), ' ');
    placed[0] += '#';
    return collection::buildGrid(placed, 1);
}

TEST(LayoutInvariant, RowPassAgreesWithTheCellByCellPass) {
    // Random levels of every size, some with cells outside the area (a
    // second blob beside the first), placed anywhere in grids up to and
    // over 64 cells wide; the row pass must give the cell-by-cell value.
    std::mt19937 rng(2028);
    HexWalk walk;
    LayoutInvariantMaker maker(walk);
    InvariantStatistics fast;
    InvariantStatistics oracle;
    std::set<std::int32_t> widths;
    for (int i = 0; i < 3000; ++i) {
        Rows rows = testing::randomLevel(rng, 1 + i % 90);
        if (i % 3 == 0) addBeside(rows, testing::randomLevel(rng, 1 + i % 20));
        auto level = placedLevel(rng, rows);
        widths.insert((level->width + 15) / 16);
        EXPECT_EQ(maker.of(*level, &fast), maker.cellByCell(*level, &oracle)) << i;
    }
    EXPECT_GT(fast.byRows, 2000u);
    EXPECT_GT(fast.cellByCell, 0u);  // grids over 64 wide
    EXPECT_EQ(oracle.cellByCell, 3000u);
    // Row passes of one, two, three and four chunks, and wider grids.
    EXPECT_GE(widths.size(), 5u);
}

TEST(LayoutInvariant, LevelsWithoutAFormShareOneValue) {
    EXPECT_EQ(invariantOf({" # # #", "#   . #", " # # #"}), NO_AREA_INVARIANT);
    collection::Level empty;
    EXPECT_EQ(layoutInvariant(empty), NO_AREA_INVARIANT);
}

TEST(LayoutInvariant, EqualKeysGiveEqualInvariants) {
    // Small random levels repeat their layouts often, so that equal keys are
    // met many times; one walker serves every level, as in a worker.
    std::mt19937 rng(77);
    HexWalk walk;
    LayoutInvariantMaker maker(walk);
    std::map<std::string, LayoutInvariant> invariantOfKey;
    int repeatedKeys = 0;
    for (int i = 0; i < 3000; ++i) {
        const Rows rows = testing::randomLevel(rng, 2 + i % 30);
        auto level = collection::buildGrid(rows, 1);
        if (level->playerCell < 0) continue;
        const LayoutInvariant invariant = maker.of(*level);
        const std::string key = keyOf(*level);
        auto [at, fresh] = invariantOfKey.emplace(key, invariant);
        if (!fresh) {
            ++repeatedKeys;
            ASSERT_EQ(at->second, invariant) << i;
        }
    }
    EXPECT_GT(repeatedKeys, 200);
}

TEST(LayoutInvariant, AreasOfTwentyCellsAndMoreKeepApart) {
    // Levels the size of the bench corpora's: distinct layouts seldom have
    // the same cell descriptions (tiny areas can: a corridor of three bent
    // or straight is described alike, which the exact form then tells apart).
    std::mt19937 rng(78);
    HexWalk walk;
    LayoutInvariantMaker maker(walk);
    std::map<LayoutInvariant, std::string> keyOfInvariant;
    std::set<std::string> keys;
    for (int i = 0; i < 2000; ++i) {
        auto level = collection::buildGrid(testing::randomLevel(rng, 20 + i % 61), 1);
        const std::string key = keyOf(*level);
        if (!keys.insert(key).second) continue;
        auto [at, fresh] = keyOfInvariant.emplace(maker.of(*level), key);
        EXPECT_TRUE(fresh) << i;
    }
    EXPECT_GT(keys.size(), 1900u);
}

}  // namespace
}  // namespace krovane::canonical
