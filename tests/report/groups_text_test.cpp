/*
 * Checks the text report of an audit, first from level files through to the finished text, then
 * from hand-filled audits through to the separate pieces the sink receives. Both compare exact
 * strings, so spacing, line ranges and plurals are all fixed here.
 */
#include "report/groups_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace krovane::report {
namespace {

// Members carry their titles: the titles of levels outside any group and
// of invalid levels are kept apart from them.
TEST(GroupsText, ReportAndSummaryCountInvalidLevels) {
    testing::TempDir dir;
    const std::string level = " # # # #\n# @ $ . #\n # # # #\n";
    // The same corridor read from its other end, which must join the group of the first; the one
    // below has a second goal and stays alone.
    const std::string turned = " # # # #\n# . $ @ #\n # # # #\n";
    const std::string lonely = " # # # # #\n# @ $ . . #\n # # # # #\n";
    const std::string a =
        dir.write("a.hsb", level + "Title: First\n\n# . #\nTitle: Invalid\n\n" + turned);
    const std::string b =
        dir.write("b.hsb", lonely + "Title: Lonely\n\n" + level + "Title: Second copy\n");
    const groups::LibraryAudit audit = groups::auditLibrary({a, b}, 2);
    std::string text;
    writeGroupsText(audit, appendingTo(text));
    EXPECT_EQ(text,
              "Group 1: 3 levels\n"
              "  " +
                  a +
                  " level 1 (lines 1 - 3)  First\n"
                  "  " +
                  a +
                  " level 3 (lines 9 - 11)\n"
                  "  " +
                  b +
                  " level 2 (lines 6 - 8)  Second copy\n"
                  "\n"
                  "2 files, 5 levels read (1 invalid), 1 group, 3 levels in groups\n");
}

// Each group reaches the sink as one piece, numbered in order, and the
// summary as the last; counts of one take the singular.
TEST(GroupsText, WritesAGroupAtATime) {
    groups::LibraryAudit two;
    two.files = {"a.hsb", "b.hsb"};
    two.levelsRead = 7;
    two.invalidLevels = 1;
    // The summary's 5 levels in groups is the sum of these members, 2 and 3, not the 7 read.
    two.groups = {
        {{0, 1, 1, 3, 2, 1, "One", {}}, {1, 4, 20, 22, 2, 1, {}, {}}},
        {{0, 2, 5, 7, 3, 1, {}, {}}, {0, 3, 9, 11, 3, 1, {}, {}}, {1, 1, 1, 3, 3, 1, "Three", {}}}};
    groups::LibraryAudit none;
    none.files = {"c.hsb"};
    none.levelsRead = 1;
    const struct {
        const groups::LibraryAudit& audit;
        std::vector<std::string> pieces;
    } cases[] = {
        {two,
         {"Group 1: 2 levels\n  a.hsb level 1 (lines 1 - 3)  One\n"
          "  b.hsb level 4 (lines 20 - 22)\n\n",
          "Group 2: 3 levels\n  a.hsb level 2 (lines 5 - 7)\n  a.hsb level 3 (lines 9 - 11)\n"
          "  b.hsb level 1 (lines 1 - 3)  Three\n\n",
          "2 files, 7 levels read (1 invalid), 2 groups, 5 levels in groups\n"}},
        {none, {"1 file, 1 level read (0 invalid), 0 groups, 0 levels in groups\n"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        // Each piece is copied into a string, since a view need not outlive the call.
        writeGroupsText(c.audit, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
        EXPECT_EQ(pieces, c.pieces);
        // The summary function returns the same line without its line break.
        EXPECT_EQ(groupsSummary(c.audit) + "\n", c.pieces.back());
    }
}

}  // namespace
}  // namespace krovane::report
