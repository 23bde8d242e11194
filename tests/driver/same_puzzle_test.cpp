#include "driver/same_puzzle.h"

#include <gtest/gtest.h>

#include <random>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/grid_builder.h"
#include "hex_text.h"

namespace krovane {
namespace {

struct Indexed {
    std::unique_ptr<Level> level;
    CanonicalForm form;
    std::vector<CellCode> cells;
    IndexEntry entry;  // borrows the form's key
};

// A level with its canonical form, cells and an entry for it, as the tool
// builds them.
Indexed indexed(std::unique_ptr<Level> level) {
    Indexed result{std::move(level), {}, {}, {}};
    result.form = computeCanonicalForm(*result.level, &result.cells).value();
    result.entry.form = borrowForm(result.form);
    return result;
}

Indexed indexed(std::vector<std::string> rows) {
    return indexed(buildGrid(rows, 1));
}

TEST(PlayersEquivalent, SameRegionOnlyAndSymmetric) {
    struct Case {
        const char* name;
        std::vector<std::string> a, b;
        bool equivalent;
    };
    std::vector<Case> cases = {
        {"SameRegion",
         {" # # # # # #", "# @     $ . #", " # # # # # #"},
         {" # # # # # #", "#     @ $ . #", " # # # # # #"},
         true},
        {"PlayerOnAGoal",
         {" # # # # # #", "# @ .   $ . #", " # # # # # #"},
         {" # # # # # #", "#   +   $ . #", " # # # # # #"},
         true},
        {"CutOffByBoxes",
         {" # # # # # # #", "# @   $ .   . #", " # # # # # # #"},
         {" # # # # # # #", "#     $ .   + #", " # # # # # # #"},
         false},
        // A goal off the middle makes the corridor asymmetric, so its two
        // ends are different canonical cells, in the first and last column.
        {"PlayersInTheFirstAndLastColumn",
         {" # # # # #", "# @   .   #", " # # # # #"},
         {" # # # # #", "#     . @ #", " # # # # #"},
         true},
    };
    for (const Case& c : cases) {
        Indexed a = indexed(c.a);
        Indexed b = indexed(c.b);
        ASSERT_EQ(compareEntries(a.entry, b.entry), 0) << c.name;
        ASSERT_NE(a.entry.form.canonicalPlayerCell, b.entry.form.canonicalPlayerCell) << c.name;
        EXPECT_EQ(playersEquivalent(*a.level, a.entry, b.entry), c.equivalent) << c.name;
        EXPECT_EQ(playersEquivalent(*b.level, b.entry, a.entry), c.equivalent) << c.name;
    }
}

TEST(PlayerReach, AgreesWithTheTestForEveryPairOfStartCells) {
    // Random levels with the player put on every free cell of its area: all
    // such levels share one canonical layout.
    std::mt19937 rng(99);
    int reachable = 0, cutOff = 0;
    for (int round = 0; round < 12; ++round) {
        std::vector<std::string> rows = testing::randomLevel(rng, 25);
        auto base = buildGrid(rows, 1);
        const std::vector<CellCode> area = floodArea(*base);
        std::vector<Indexed> levels;
        for (std::size_t cell = 0; cell < area.size(); ++cell) {
            if (area[cell] != MARK_VISITED || !isFreeCell(base->cells[cell])) continue;
            auto moved = copyLevel(*base);
            moved->playerCell = static_cast<std::int32_t>(cell);
            levels.push_back(indexed(std::move(moved)));
        }
        // One walk for every level, as a worker thread uses it.
        HexWalk walk;
        for (Indexed& a : levels) {
            PlayerReach reach(a.entry.form, a.cells, walk);
            for (const Indexed& b : levels) {
                if (compareEntries(a.entry, b.entry) != 0 ||
                    a.entry.form.canonicalPlayerCell == b.entry.form.canonicalPlayerCell) {
                    continue;
                }
                bool expected = playersEquivalent(*a.level, a.entry, b.entry);
                ASSERT_EQ(reach.reaches(b.entry.form), expected) << "round " << round;
                ++(expected ? reachable : cutOff);
            }
        }
    }
    EXPECT_GT(reachable, 0);
    EXPECT_GT(cutOff, 0);
}

}  // namespace
}  // namespace krovane
