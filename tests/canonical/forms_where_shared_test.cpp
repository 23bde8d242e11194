#include "canonical/forms_where_shared.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "collection/grid_builder.h"
#include "hex_text.h"

namespace krovane::canonical {
namespace {

using Rows = std::vector<std::string>;

// Levels that repeat: small random ones, and earlier ones turned, mirrored
// and moved; now and then one without a player.
std::vector<std::unique_ptr<collection::Level>> repeatingLevels() {
    std::mt19937 rng(515);
    std::vector<Rows> drawn;
    std::vector<std::unique_ptr<collection::Level>> levels;
    for (int i = 0; i < 600; ++i) {
        Rows rows;
        if (i % 4 == 3 && !drawn.empty()) {
            rows = testing::orientText(drawn[rng() % drawn.size()], i % 6, i % 8 == 3, i % 5);
        } else {
            rows = testing::randomLevel(rng, 2 + i % 40);
            if (i % 50 == 7) rows = {" # # #", "#   . #", " # # #"};
        }
        drawn.push_back(rows);
        levels.push_back(collection::buildGrid(rows, i + 1));
    }
    return levels;
}

// The oracle: every level's form, and for each level the earlier ones of
// its layout, newest first.
std::vector<std::vector<std::size_t>> everyFormCompared(
    const std::vector<std::unique_ptr<collection::Level>>& levels) {
    CanonicalWorkspace workspace;
    std::vector<std::string> layouts;
    std::vector<std::vector<std::size_t>> matches(levels.size());
    for (std::size_t n = 0; n < levels.size(); ++n) {
        std::optional<CanonicalForm> form = workspace.computeCanonicalForm(*levels[n]);
        layouts.push_back(form ? std::string(reinterpret_cast<const char*>(form->keyBytes.get()),
                                             static_cast<std::size_t>(form->keyLength)) +
                                     "/" + std::to_string(form->canonicalWidth) + "x" +
                                     std::to_string(form->canonicalHeight)
                               : std::string());
        for (std::size_t e = n; form && e-- > 0;) {
            if (layouts[e] == layouts[n]) matches[n].push_back(e);
        }
    }
    return matches;
}

// The number of open cells in the area, modulo three: equal for equal
// keys, and so weak that most levels share a class with many others.
LayoutInvariant weakInvariant(const collection::Level& level, HexWalk& walk) {
    walk.floodArea(level);
    return walk.areaCells().size() % 3;
}

TEST(FormsWhereShared, AnswersAsEveryFormComparedWhateverTheInvariant) {
    const auto levels = repeatingLevels();
    const auto oracle = everyFormCompared(levels);
    std::size_t oracleMatches = 0;
    for (const auto& m : oracle) oracleMatches += m.size();
    ASSERT_GT(oracleMatches, 100u);

    struct Case {
        const char* name;
        FormsWhereShared::Invariant invariant;
        bool weak;
    };
    const Case cases[] = {{"layout invariant", {}, false}, {"weak invariant", weakInvariant, true}};
    for (const Case& c : cases) {
        FormsWhereShared forms(c.invariant);
        for (std::size_t n = 0; n < levels.size(); ++n) {
            EXPECT_EQ(forms.add(*levels[n]), oracle[n]) << c.name << " level " << n;
        }
        const SharedFormStatistics& paths = forms.statistics();
        // Forms made from records as well as from levels.
        EXPECT_GT(paths.formedFromRecord, 0u) << c.name;
        if (c.weak) {
            // The weak classes hold many layouts: the exact forms settled them.
            EXPECT_GT(paths.collisionsSettled, 1000u) << c.name;
        } else {
            // Levels alone in their invariant were never formed.
            EXPECT_LT(paths.formed, levels.size() * 9 / 10) << c.name;
        }
    }
}

}  // namespace
}  // namespace krovane::canonical
