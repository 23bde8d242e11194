// The title-line rule's parts: the text a title line gives, the key lines
// that are never titles, and the misdrawn rows that are not either.
#include "collection/title_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krovane::collection {
namespace {

TEST(TitleLine, DropsSpacesACommentMarkAndQuotes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"; erim_hex1", "erim_hex1"},
        {"\"dws001\"", "dws001"},
        {"; \"jkr001\"", "jkr001"},
        {"  'single'  ", "single"},
        {";erim", "erim"},
        {"\" spaced \"", "spaced"},
        {"Plain title", "Plain title"},
        // Quotes count only as a pair around the whole title.
        {"\"open", "\"open"},
        {"it's", "it's"},
        {"'mixed\"", "'mixed\""},
        // Only one comment mark goes.
        {";; twice", "; twice"},
        {";", ""},
        {"\"\"", ""},
        {"   ", ""},
    };
    for (const auto& [line, title] : cases) EXPECT_EQ(titleLineText(line), title) << line;
}

TEST(TitleLine, KnowsKeyLinesFromTitlesWithAColon) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Author: Someone", true},
        {"difficulty:3", true},
        {"  Created-On : 2002", true},
        {"Game_Kind: Hexoban", true},
        {"Level 8: the last one", false},
        {"; Note: a comment", false},
        {": no key", false},
        {"2nd: place", false},
        {"no colon at all", false},
    };
    for (const auto& [line, key] : cases) EXPECT_EQ(isKeyLine(line), key) << line;
}

TEST(TitleLine, KnowsRowsDrawnWithoutTheirLeadingWall) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"$ # # #", true},        {"  - # _ #", true}, {"@#", true},
        {"# $ . #", false},  // a level row
        {"  # @ #", false},  // a level row, indented
        {"$ . @", false},    // no wall
        {"- # x #", false},  // another character
        {"; # comment #", false}, {"", false},         {"   ", false},
    };
    for (const auto& [line, rowLike] : cases) EXPECT_EQ(drawnLikeRow(line), rowLike) << line;
}

}  // namespace
}  // namespace krovane::collection
