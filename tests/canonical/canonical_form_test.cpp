#include "canonical/canonical_form.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "canonical/layout_transforms.h"
#include "collection/grid_builder.h"
#include "hex_text.h"
#include "support/simd.h"

namespace krovane::canonical {
namespace {

using Rows = std::vector<std::string>;

struct Form {
    std::int32_t width, height, playerCell, variant;
    std::string key;  // lowercase hex

    bool operator==(const Form&) const = default;
};

void PrintTo(const Form& f, std::ostream* out) {
    *out << f.width << " x " << f.height << ", player " << f.playerCell << ", variant " << f.variant
         << ", key " << f.key;
}

std::string hex(const std::uint8_t* bytes, std::int32_t length) {
    std::ostringstream out;
    for (std::int32_t i = 0; i < length; ++i) {
        out << "0123456789abcdef"[bytes[i] >> 4] << "0123456789abcdef"[bytes[i] & 15];
    }
    return out.str();
}

Form formOf(const CanonicalForm& f) {
    return {f.canonicalWidth, f.canonicalHeight, f.canonicalPlayerCell, f.variantCode,
            hex(f.keyBytes.get(), f.keyLength)};
}

Form formOf(Rows rows) {
    auto level = collection::buildGrid(rows, 1);
    std::optional<CanonicalForm> form = computeCanonicalForm(*level);
    EXPECT_TRUE(form.has_value());
    return form ? formOf(*form) : Form{};
}

// Every canonical field but the variant code.
void expectSameForm(const Form& a, const Form& b, const std::string& what) {
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.playerCell, b.playerCell) << what;
    EXPECT_EQ(a.key, b.key) << what;
}

TEST(CanonicalForm, SingleCellArea) {
    EXPECT_EQ(formOf({" # #", "# @ #", " # #"}), (Form{1, 1, 0, 0, "00"}));
}

TEST(CanonicalForm, ThreeCellCorridor) {
    EXPECT_EQ(formOf({" # # # #", "# @     #", " # # # #"}), (Form{3, 1, 0, 0, "e0"}));
    EXPECT_EQ(formOf({" # # # #", "#   @   #", " # # # #"}), (Form{3, 1, 1, 0, "e0"}));
    EXPECT_EQ(formOf({" # # # #", "#     @ #", " # # # #"}), (Form{3, 1, 0, 3, "e0"}));
}

TEST(CanonicalForm, EqualKeysAtDifferentSizesChooseTheSmallerSize) {
    // Orientations of these areas pack to equal bytes at different sizes; the
    // size must not depend on the drawing or on where the player stands.
    Form left = formOf({" # # #", "# @   #", " #     #", "  #   #", "   # #"});
    Form right = formOf({" # # #", "#   @ #", " #     #", "  #   #", "   # #"});
    EXPECT_EQ(left.key, "9d00");
    EXPECT_EQ(right.key, "9d00");
    EXPECT_EQ(left.width, right.width);
    EXPECT_EQ(left.height, right.height);

    Form across = formOf({" # # #", "# @   #", " # # #"});
    Form turned = formOf({" # #", "# @ #", " #   #", "  # #"});
    expectSameForm(across, turned, "two-cell area");
}

TEST(CanonicalForm, OutsideTheAreaDoesNotCount) {
    Rows base = {" # # # # #", "# @ $ .   #", " #   $ . #", "  # # # #"};
    Rows decorated = {" # # # # #   # $ .", "# @ $ .   # # . # $", " #   $ . #", "  # # # #  #  #"};
    EXPECT_EQ(formOf(base), formOf(decorated));
    // A box enclosed away from the player counts as wall.
    Rows sealedBox = {" # # # # # #", "# @ $ .   # $ #", " #   $ . # # #", "  # # # #"};
    EXPECT_EQ(formOf(sealedBox).key, formOf(base).key);
    Rows boxMoved = {" # # # # #", "# @   . $ #", " #   $ . #", "  # # # #"};
    EXPECT_NE(formOf(boxMoved).key, formOf(base).key);
}

TEST(CanonicalForm, LevelUnchangedAndCopiesAgree) {
    Rows rows = {" # # # # #", "# @ $ .   #", " #   $ . #", "  # # # #"};
    auto level = collection::buildGrid(rows, 1);
    std::vector<collection::CellCode> before = level->cells;
    std::vector<collection::CellCode> cells, copyCells;
    auto copy = collection::copyLevel(*level);
    std::optional<CanonicalForm> form = computeCanonicalForm(*level, &cells);
    std::optional<CanonicalForm> copyForm = computeCanonicalForm(*copy, &copyCells);
    ASSERT_TRUE(form && copyForm);
    EXPECT_EQ(level->cells, before);
    EXPECT_EQ(cells, copyCells);
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(form->canonicalWidth * form->canonicalHeight));
    EXPECT_EQ(formOf(*copyForm), formOf(*form));
}

TEST(CanonicalForm, NoFormWithoutAPlayerInsideTheBorder) {
    Rows rows = {" # # #", "# @   #", " # # #"};
    auto level = collection::buildGrid(rows, 1);
    level->playerCell = -1;
    EXPECT_FALSE(computeCanonicalForm(*level).has_value());
    level->playerCell = 0;  // on the border ring
    EXPECT_FALSE(computeCanonicalForm(*level).has_value());
    collection::Level empty;
    EXPECT_FALSE(computeCanonicalFormByTransforms(empty).has_value());
}

TEST(CanonicalForm, OneWorkspaceGivesWhatFreshOnesGive) {
    // A worker reuses its workspace from level to level, large and small;
    // nothing left from one level may change the next one's form. Each form
    // is offered the last one's key buffer, which it takes when its key
    // fits and leaves alone otherwise.
    std::mt19937 rng(31);
    CanonicalWorkspace workspace;
    KeyBuffer spare;
    int lent = 0;
    int declined = 0;
    for (int i = 0; i < 60; ++i) {
        Rows rows = testing::randomLevel(rng, i % 3 == 0 ? 300 : 8 + i);
        auto level = collection::buildGrid(rows, 1);
        if (level->playerCell < 0) continue;
        const std::uint8_t* offered = spare.get();
        std::optional<CanonicalForm> reused =
            workspace.computeCanonicalForm(*level, nullptr, &spare);
        std::optional<CanonicalForm> fresh = computeCanonicalForm(*level);
        ASSERT_TRUE(reused && fresh) << i;
        EXPECT_EQ(formOf(*reused), formOf(*fresh)) << i;
        if (offered != nullptr && reused->keyLength <= std::int32_t{KEY_BUFFER_BYTES}) {
            EXPECT_EQ(reused->keyBytes.get(), offered) << i;
            ++lent;
        } else if (offered != nullptr) {
            EXPECT_EQ(spare.get(), offered) << i;
            ++declined;
        }
        std::optional<CanonicalForm> oracle = workspace.computeCanonicalFormByTransforms(*level);
        ASSERT_TRUE(oracle) << i;
        EXPECT_EQ(formOf(*oracle), formOf(*fresh)) << i;
        spare = std::move(reused->keyBytes);
    }
    EXPECT_GT(lent, 20);
    EXPECT_GT(declined, 5);
}

// All twelve orientations of a level, drawn independently of the code under
// test, and two drawings that move it within the grid, give one form.
void expectInvariant(const Rows& rows, const std::string& name) {
    Form reference = formOf(rows);
    for (int mirror = 0; mirror < 2; ++mirror) {
        for (int turns = 0; turns < 6; ++turns) {
            Rows oriented = testing::orientText(rows, turns, mirror == 1);
            expectSameForm(
                formOf(oriented), reference,
                name + " turns " + std::to_string(turns) + " mirror " + std::to_string(mirror));
        }
    }
    Rows indented = testing::orientText(rows, 0, false, 3);
    expectSameForm(formOf(indented), reference, name + " indented");
    // A far wall on an extra top row moves every row down by one, swapping
    // the parity of every grid row.
    Rows lowered = testing::orientText(rows, 0, false, 6);
    lowered.insert(lowered.begin(), "");
    std::size_t x = lowered[1].find_first_not_of(' ');
    lowered[0] = std::string((x + 1) % 2, ' ') + "#";  // on the level's own lattice
    expectSameForm(formOf(lowered), reference, name + " lowered");
}

TEST(CanonicalForm, InvariantUnderTheTwelveSymmetriesAndPlacement) {
    std::vector<Rows> handMade = {
        {" # # # # #", "# @ $ .   #", " #   $ . #", "  # # # #"},
        {"   # # # #", "  #   .   #", " # $ # $   #", "#   @   .   #", " # # # # # #"},
        {" # # # # # #", "# . $ @ $ . #", " # # # # # #"},
        {"  # # #", " #     #", "#   @   #", " #     #", "  # # #"},
    };
    for (std::size_t i = 0; i < handMade.size(); ++i) {
        expectInvariant(handMade[i], "hand-made " + std::to_string(i));
    }
    std::mt19937 rng(2026);
    for (int i = 0; i < 40; ++i) {
        expectInvariant(testing::randomLevel(rng, 10 + i * 2), "random " + std::to_string(i));
    }
}

}  // namespace
}  // namespace krovane::canonical

namespace krovane::canonical {
namespace {

// The one kind of area the fast path hands to the oracle: it touches the
// last inner column, and realigning the odd top row brings a border cell
// into the grid, which the key records. The expected form is the one the
// whole-grid procedures gave when the fallback was written.
const Form SIDE_AREA_FORM{6, 5, 8, 3, "e6284053887abcd0"};

TEST(CanonicalForm, AnAreaReachingTheSideIsHandedToTheWholeGridTransforms) {
    Rows rows = {" # # #", "# #", "# @ $ #", " # .  @ $ #", " # . #"};
    auto level = collection::buildGrid(rows, 1);
    CanonicalWorkspace workspace;
    CanonicalStatistics paths;
    std::optional<CanonicalForm> form =
        workspace.computeCanonicalForm(*level, nullptr, nullptr, &paths);
    ASSERT_TRUE(form);
    EXPECT_EQ(paths.wholeGrid, 1u);
    EXPECT_EQ(paths.fast, 0u);
    EXPECT_EQ(formOf(*form), SIDE_AREA_FORM);
}

// A room 40 cells wide and 1,700 rows tall holds more cells than 16-bit
// places reach in every orientation, though its points fit 16 bits: each
// orientation is placed from 32-bit points made from the 16-bit ones, and
// the form still equals the whole-grid transforms'.
TEST(CanonicalForm, AreasPastSixteenBitPlacesArePlacedFromWidePoints) {
    std::map<testing::Axial, char> cells;
    const int rows = 1700, columns = 40;
    for (int r = -1; r <= rows; ++r) {
        const int first = -((r + 1) / 2);
        for (int k = -1; k <= columns; ++k) {
            const bool wall = r < 0 || r == rows || k < 0 || k == columns;
            const char inside = (r * columns + k) % 97 == 5 ? '$' : ((r + k) % 89 == 3 ? '.' : ' ');
            cells[{first + k, r}] = wall ? '#' : inside;
        }
    }
    cells[{0, 0}] = '@';
    auto level = collection::buildGrid(testing::axialToText(cells), 1);
    ASSERT_TRUE(level && level->playerCell >= 0 && level->width <= 64);
    CanonicalWorkspace workspace;
    CanonicalStatistics paths;
    std::vector<collection::CellCode> fastCells, oracleCells;
    const std::optional<CanonicalForm> fast =
        workspace.computeCanonicalForm(*level, &fastCells, nullptr, &paths);
    const std::optional<CanonicalForm> oracle =
        computeCanonicalFormByTransforms(*level, &oracleCells);
    ASSERT_TRUE(fast && oracle);
    EXPECT_EQ(formOf(*fast), formOf(*oracle));
    for (std::vector<collection::CellCode>* grid : {&fastCells, &oracleCells}) {
        for (collection::CellCode& c : *grid)
            c = (c & collection::TERRAIN_MASK) != 0 ? collection::CELL_WALL : c;
    }
    EXPECT_EQ(fastCells, oracleCells);
    EXPECT_EQ(paths.fast, 1u);
    EXPECT_EQ(paths.narrow, 0u);
}

TEST(CanonicalForm, TheFastPathEqualsTheWholeGridTransforms) {
    // Random levels, and open ones whose area reaches the outside frame
    // through the top or bottom; the handed-out cells are compared up to
    // the two wall codes. Only levels the fast path itself handled count.
    std::mt19937 rng(4242);
    auto wallsAlike = [](std::vector<collection::CellCode> cells) {
        for (collection::CellCode& c : cells) {
            if ((c & collection::TERRAIN_MASK) != 0) c = collection::CELL_WALL;
        }
        return cells;
    };
    CanonicalWorkspace fastSide;
    CanonicalStatistics paths;
    int compared = 0, openCompared = 0;
    for (int i = 0; i < 400; ++i) {
        Rows rows = testing::randomLevel(rng, 3 + i % 90);
        const bool open = i % 2 == 1;
        if (open && rows.size() > 2) {
            rows.erase(i % 4 == 1 ? rows.begin() : rows.end() - 1);  // opens the top or bottom
        }
        auto level = collection::buildGrid(rows, 1);
        if (level->playerCell < 0) continue;
        std::vector<collection::CellCode> fastCells, oracleCells;
        const std::uint64_t fastBefore = paths.fast;
        std::optional<CanonicalForm> fast =
            fastSide.computeCanonicalForm(*level, &fastCells, nullptr, &paths);
        if (paths.fast == fastBefore) continue;
        std::optional<CanonicalForm> oracle =
            computeCanonicalFormByTransforms(*level, &oracleCells);
        ASSERT_TRUE(fast && oracle) << i;
        ASSERT_EQ(formOf(*fast), formOf(*oracle)) << i;
        ASSERT_EQ(wallsAlike(fastCells), wallsAlike(oracleCells)) << i;
        ++compared;
        openCompared += open;
    }
    EXPECT_GE(compared, 350);
    EXPECT_GE(openCompared, 150);
    // Each shortcut of the fast path was among those compared: orientations
    // dropped on their code count, unlisted; taken as a half turn's cells
    // reversed; stopped listing where they ordered after the best; and,
    // with SSE2, placed in 16 bits (the scalar build compares the 32-bit
    // placement only).
    EXPECT_GT(paths.countedOut, 0u);
    EXPECT_GT(paths.reversed, 0u);
    EXPECT_GT(paths.listedOut, 0u);
    if (KROVANE_SSE2) {
        EXPECT_GT(paths.narrow, 0u);
    } else {
        EXPECT_EQ(paths.narrow, 0u);
    }
    // Some boards had identical orientations, told apart by the player's
    // region as the whole-grid procedure tells them apart.
    EXPECT_GT(paths.tieBreaks, 0u);
}

}  // namespace
}  // namespace krovane::canonical
