#include "canonical/area_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "canonical/canonical_form.h"
#include "collection/grid_builder.h"
#include "hex_text.h"

namespace krovane::canonical {
namespace {

using Rows = std::vector<std::string>;

// Every field of a form, the key's bytes included.
std::string describe(const std::optional<CanonicalForm>& form) {
    if (!form) return "none";
    std::string text = std::to_string(form->canonicalWidth) + "x" +
                       std::to_string(form->canonicalHeight) + " player " +
                       std::to_string(form->canonicalPlayerCell) + " variant " +
                       std::to_string(form->variantCode) + " key ";
    for (std::int32_t i = 0; i < form->keyLength; ++i) {
        text += std::to_string(form->keyBytes.get()[i]) + ",";
    }
    return text;
}

// A level rebuilt from its record has the level's own form; `paths`
// counts which procedure formed the rebuilt levels.
class RebuiltForms {
  public:
    void expectSameForm(const collection::Level& level, const std::string& what) {
        ASSERT_TRUE(record_.keep(level, workspace_.walk())) << what;
        record_.rebuild(rebuilt_);
        const std::string original = describe(workspace_.computeCanonicalForm(level));
        EXPECT_EQ(describe(workspace_.computeCanonicalForm(rebuilt_, nullptr, nullptr, &paths)),
                  original)
            << what;
        EXPECT_LE(rebuilt_.height, level.height) << what;
        ++compared;
        wide += level.width > 64;
    }

    CanonicalStatistics paths;
    int compared = 0;
    // Levels too wide for row masks, whose areas are kept from the walk.
    int wide = 0;

  private:
    CanonicalWorkspace workspace_;
    AreaRecord record_;
    collection::Level rebuilt_;
};

TEST(AreaRecord, ARebuiltLevelHasTheLevelsForm) {
    RebuiltForms forms;
    // Hand-made levels: decorated outside, an area reaching the side (formed
    // by the whole-grid procedure), a level far down and to the right.
    const std::vector<Rows> handMade = {
        {" # # # # #   # $ .", "# @ $ .   # # . # $", " #   $ . #", "  # # # #  #  #"},
        {" # # #", "# #", "# @ $ #", " # .  @ $ #", " # . #"},
        {"#", "", "", "", "       # # # #", "      # @ * . #", "       # # # #"},
    };
    for (std::size_t i = 0; i < handMade.size(); ++i) {
        forms.expectSameForm(*collection::buildGrid(handMade[i], 1),
                             "hand-made " + std::to_string(i));
    }
    // Random levels, some open at the top or bottom, some turned and placed
    // far into a grid over 64 cells wide.
    std::mt19937 rng(99);
    for (int i = 0; i < 300; ++i) {
        Rows rows = testing::randomLevel(rng, 3 + i % 80);
        if (i % 3 == 1 && rows.size() > 2) rows.erase(i % 2 == 0 ? rows.begin() : rows.end() - 1);
        if (i % 5 == 2) {
            // A far wall on the first row makes the grid too wide for row masks.
            rows = testing::orientText(rows, i % 6, i % 2 == 0);
            rows[0].resize(rows[0].find('#') + 150 + 2 * (i % 7), ' ');
            rows[0] += '#';
        }
        auto level = collection::buildGrid(rows, 1);
        if (!hasCanonicalForm(*level)) continue;
        forms.expectSameForm(*level, "random " + std::to_string(i));
    }
    EXPECT_GT(forms.compared, 250);
    EXPECT_GT(forms.wide, 20);
    EXPECT_GT(forms.paths.fast, 0u);
    EXPECT_GT(forms.paths.wholeGrid, 0u);
}

TEST(AreaRecord, KeepsNothingForALevelWithoutAForm) {
    AreaRecord record;
    HexWalk walk;
    EXPECT_FALSE(record.keep(*collection::buildGrid(Rows{" # # #", "#   . #", " # # #"}, 1), walk));
}

TEST(AreaRecord, HoldsFarLessThanADecoratedGrid) {
    // A small area in a large drawing: the record keeps the area's rows and
    // spans only.
    Rows rows = {" # # # #", "# @ $ . #", " # # # #"};
    for (int r = 0; r < 40; ++r)
        rows.push_back(std::string(static_cast<std::size_t>(r % 2), ' ') + std::string(60, '#'));
    auto level = collection::buildGrid(rows, 1);
    AreaRecord record;
    HexWalk walk;
    ASSERT_TRUE(record.keep(*level, walk));
    EXPECT_LT(record.bytes() * 10, level->cells.size());
}

}  // namespace
}  // namespace krovane::canonical
