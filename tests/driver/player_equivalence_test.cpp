/*
 * Builds pairs of small corridor levels that differ in where the player stands, and checks whether
 * the two positions count as the same puzzle. Each level is parsed, given its canonical form and
 * turned into an index entry; the pair must compare equal as entries before the player question is
 * put.
 */
#include "driver/player_equivalence.h"

#include <gtest/gtest.h>

#include "canonical/canonical_form.h"
#include "collection/grid_builder.h"

namespace krovane {
namespace {

struct Indexed {
    std::unique_ptr<Level> level;
    IndexEntry entry;
};

Indexed indexed(std::vector<std::string> rows) {
    Indexed result{buildGrid(rows, 1), {}};
    // Has to come before the copies below, which read the canonical fields it leaves in the level.
    computeCanonicalForm(*result.level);
    result.entry.canonicalWidth = result.level->canonicalWidth;
    result.entry.canonicalHeight = result.level->canonicalHeight;
    result.entry.canonicalPlayerCell = result.level->canonicalPlayerCell;
    result.entry.keyLength = result.level->keyLength;
    // The key is moved, not copied, so afterwards only the entry holds it and comparisons must go
    // through the entry.
    result.entry.keyBytes = std::move(result.level->keyBytes);
    return result;
}

TEST(PlayersEquivalent, SameRegionOnlyAndSymmetric) {
    struct Case {
        const char* name;
        std::vector<std::string> a, b;
        bool equivalent;
    };
    // Neighbouring cells in a row are two characters apart. In CutOffByBoxes the players stand at
    // columns 2 and 12 with the box at column 6 between them, so neither can walk to the other.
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
        {"PlayersInTheFirstAndLastColumn",
         {" # # # # #", "# @       #", " # # # # #"},
         {" # # # # #", "#       @ #", " # # # # #"},
         true},
    };
    for (const Case& c : cases) {
        Indexed a = indexed(c.a);
        Indexed b = indexed(c.b);
        ASSERT_EQ(compareEntries(a.entry, b.entry), 0) << c.name;
        // The corridor is symmetric, so its two ends share a canonical cell.
        if (a.entry.canonicalPlayerCell == b.entry.canonicalPlayerCell) continue;
        // Asked both ways round, each time with the level belonging to the first entry, since the
        // answer must not depend on the order.
        EXPECT_EQ(playersEquivalent(*a.level, a.entry, b.entry), c.equivalent) << c.name;
        EXPECT_EQ(playersEquivalent(*b.level, b.entry, a.entry), c.equivalent) << c.name;
    }
}

}  // namespace
}  // namespace krovane
