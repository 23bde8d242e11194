/*
 * Checks the text helpers that put line numbers, characters and warning kinds into words,
 * comparing each result with the exact string expected.
 */
#include "diagnostics/wording.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "diagnostics/warning.h"

namespace krovane::diagnostics {
namespace {

TEST(Wording, NamesLinesInRuns) {
    // Consecutive numbers join into one run. In the last case five runs are named, and the rest,
    // 11, 12 and 15, are counted as 3 lines although they form two runs.
    const std::vector<std::pair<std::vector<std::int64_t>, std::string>> cases = {
        {{5}, "line 5"},
        {{5, 7}, "lines 5 and 7"},
        {{5, 6}, "lines 5-6"},
        {{5, 6, 7, 9, 12}, "lines 5-7, 9 and 12"},
        {{1, 3, 5, 7, 9, 11, 12, 15}, "lines 1, 3, 5, 7, 9 and 3 more lines"},
    };
    for (const auto& [lines, text] : cases) EXPECT_EQ(describeLines(lines), text) << text;
    EXPECT_EQ(describeRange(4, 4), "line 4");
    EXPECT_EQ(describeRange(4, 9), "lines 4-9");
    EXPECT_EQ(describeChars("$"), "'$'");
    EXPECT_EQ(describeChars("$-_"), "'$', '-' and '_'");
    EXPECT_EQ(capitalised("lines 4-9"), "Lines 4-9");
    // A leading digit has no capital, so the text stays as it is.
    EXPECT_EQ(capitalised("2 boxes"), "2 boxes");
}

// The names are the JSON report's: lowercase words joined by '-', one per kind.
TEST(Wording, EveryKindHasItsOwnLowercaseName) {
    std::set<std::string_view> names;
    for (Kind kind : ALL_KINDS) {
        const std::string_view name = kindName(kind);
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos)
            << name;
        names.insert(name);
    }
    // The set drops duplicates, so two kinds sharing a name would make it smaller than ALL_KINDS.
    EXPECT_EQ(names.size(), std::size(ALL_KINDS));
    EXPECT_EQ(kindName(Kind::OffGrid), "off-grid");
    EXPECT_EQ(kindName(Kind::NoLevels), "no-levels");
}

}  // namespace
}  // namespace krovane::diagnostics
