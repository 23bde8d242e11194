/*
 * Checks the drawing of canonical forms in two ways. Small hand-made levels are compared with the
 * exact rows expected, which pins down orientation and what is left out. Example files and
 * generated levels are instead drawn, written out as one collection, read back and formed again,
 * and the two forms have to agree in size, player cell and key.
 */
#include "canonical/canonical_drawing.h"

#include <gtest/gtest.h>

#include <random>

#include "canonical/canonical_form.h"
#include "collection/collection_parser.h"
#include "collection/grid_builder.h"
#include "hex_text.h"
#include "test_support.h"

namespace krovane::canonical {
namespace {

using Rows = std::vector<std::string>;

// Draws from the form and the cells that computeCanonicalForm fills in beside it. value() throws
// for a level without a form, which fails the test.
Rows drawingOf(Rows rows) {
    auto level = collection::buildGrid(rows, 1);
    std::vector<collection::CellCode> cells;
    const CanonicalForm form = computeCanonicalForm(*level, &cells).value();
    return drawCanonical(form, cells);
}

TEST(CanonicalDrawing, SmallLevelsInTheirCanonicalOrientation) {
    // Canonical player rows even and odd, a level drawn as it stands, one
    // turned, and decoration outside the area left out.
    struct Case {
        const char* name;
        Rows level;
        Rows drawing;
    };
    // DecorationDropped is AsDrawn with extra walls and goods to its right, and both expect the
    // same drawing. In TurnedOnce the player moves from the middle row to the one above.
    const std::vector<Case> cases = {
        {"OneCell", {" # #", "# @ #", " # #"}, {" # #", "# @ #", " # #"}},
        {"TwoCellsDownRight",
         {" # #", "# @ #", " #   #", "  # #"},
         {" # #", "# @ #", " #   #", "  # #"}},
        {"TurnedOnce",
         {"   # # #", "  # . $ #", " # @ # $ #", "  # . $ #", "   # # #"},
         {"   # # #", "  # @ . #", " # . # $ #", "  # $ $ #", "   # # #"}},
        {"AsDrawn",
         {" # # # #", "# $ @ $ #", " #   . #", "  # . #", "   # #"},
         {" # # # #", "# $ @ $ #", " #   . #", "  # . #", "   # #"}},
        {"DecorationDropped",
         {" # # # #   # $", "# $ @ $ # # . #", " #   . #", "  # . #", "   # #"},
         {" # # # #", "# $ @ $ #", " #   . #", "  # . #", "   # #"}},
        {"PlayerOnAGoalInAnOddRow",
         {" # # #", "#     #", " # + #", "  # #"},
         {" # # #", "#     #", " # + #", "  # #"}},
    };
    for (const Case& c : cases) EXPECT_EQ(drawingOf(c.level), c.drawing) << c.name;
}

// Every drawing, written as a collection and read back, has the canonical
// form it was drawn from.
void expectReadBack(const std::vector<std::unique_ptr<collection::Level>>& levels,
                    const std::string& what) {
    std::string text;
    std::vector<CanonicalForm> forms;
    for (const auto& level : levels) {
        // Levels without a player are not drawn. `forms` therefore counts drawn levels only, and
        // its indexes may fall behind those of `levels`.
        if (!level || level->playerCell < 0) continue;
        std::vector<collection::CellCode> cells;
        CanonicalForm form = computeCanonicalForm(*level, &cells).value();
        for (const std::string& row : drawCanonical(form, cells)) text += row + "\n";
        // The blank line ends the level, so that the next drawing is not read as part of it.
        text += "Title: level " + std::to_string(level->levelNumber) + "\n\n";
        forms.push_back(std::move(form));
    }
    testing::TempDir dir;
    collection::Collection drawn;
    drawn.readCollection(dir.write("drawn.hsb", text));
    // Compared first, as the loop pairs drawn level i + 1, counted from 1, with forms[i]; a level
    // lost or split in reading would shift every later pair.
    ASSERT_EQ(drawn.levelCount(), static_cast<std::int64_t>(forms.size())) << what;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const CanonicalForm again = computeCanonicalForm(*drawn.level(i + 1)).value();
        const CanonicalForm& form = forms[i];
        EXPECT_EQ(again.canonicalWidth, form.canonicalWidth) << what << " " << i;
        EXPECT_EQ(again.canonicalHeight, form.canonicalHeight) << what << " " << i;
        EXPECT_EQ(again.canonicalPlayerCell, form.canonicalPlayerCell) << what << " " << i;
        // Has to stop here when the lengths differ, since std::equal below reads keyLength bytes
        // from both keys.
        ASSERT_EQ(again.keyLength, form.keyLength) << what << " " << i;
        EXPECT_TRUE(std::equal(form.keyBytes.get(), form.keyBytes.get() + form.keyLength,
                               again.keyBytes.get()))
            << what << " " << i;
    }
}

TEST(CanonicalDrawing, ReadsBackToTheSameFormForExamplesAndGeneratedLevels) {
    for (const char* file :
         {"new-levels.hsb", "Collections/classic/starter.hsb", "Collections/extra/tricky.hsb"}) {
        collection::Collection collection;
        collection.readCollection(std::string(KROVANE_EXAMPLES_DIR) + "/" + file);
        // An empty collection would pass the read-back without comparing anything.
        ASSERT_GT(collection.levelCount(), 0) << file;
        expectReadBack(collection.levels, file);
    }
    // A fixed seed, so that a failure can be met again with the same engine output.
    std::mt19937 rng(1313);
    std::vector<std::unique_ptr<collection::Level>> generated;
    for (int i = 0; i < 200; ++i) {
        // The argument runs from 2 to 61 and starts over, so 200 levels go through each value at
        // least three times.
        Rows rows = testing::randomLevel(rng, 2 + i % 60);
        generated.push_back(collection::buildGrid(rows, i + 1));
    }
    expectReadBack(generated, "generated");
}

}  // namespace
}  // namespace krovane::canonical
