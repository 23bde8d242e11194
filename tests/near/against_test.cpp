// --against: a relation joins a level of a checked file with a library level
// or with an earlier level of its own file, never two library levels nor
// levels of two checked files. Each case is a few corridors whose relations
// are known by hand; the library is the first file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "near/search.h"
#include "test_support.h"

namespace krovane::near {
namespace {

// One open row between two rows of wall.
std::string corridor(const std::string& cells) {
    const std::size_t open = (cells.size() + 1) / 2;
    std::string wall = " #";
    for (std::size_t i = 0; i < open; ++i) wall += " #";
    return wall + "\n# " + cells + " #\n" + wall + "\n\n";
}

// Boxes shut the corridor into three regions, {1}, {3, 4} and {6, 7}: one
// layout, three puzzles, each pair "player elsewhere".
const std::string REGION_1 = corridor("@ $ . - $ . -");
const std::string REGION_2 = corridor("- $ . @ $ . -");
const std::string REGION_3 = corridor("- $ . - $ . @");
// One board, a goal moved: each two cells from the others.
const std::string GOAL_AT_3 = corridor("@ $ . - - -");
const std::string GOAL_AT_4 = corridor("@ $ - . - -");
const std::string GOAL_AT_5 = corridor("@ $ - - . -");
// Three lengths of one corridor: layouts a wall or two apart.
const std::string OPEN_9 = corridor("@ $ . - - - - - -");
const std::string OPEN_10 = corridor("@ $ . - - - - - - -");
const std::string OPEN_11 = corridor("@ $ . - - - - - - - -");
// A board and its reverse, and a level related to neither.
const std::string FORWARD = corridor("@ $ - . - -");
const std::string REVERSE = corridor("@ . - $ - -");
const std::string APART = corridor("@ - $ . $ . - - - - - -");

struct AgainstCase {
    const char* name;
    NearRelation relation;
    std::int32_t limit;
    // The library first, then the checked files: a name and its levels.
    std::vector<std::pair<std::string, std::string>> files;
    // Each pair as "first puzzle / second puzzle", each group as its sides
    // joined by " / ", a puzzle or side as its levels ("lib 1, new 2"); with
    // --against, and without it, which shows what the rule leaves out.
    std::set<std::string> expected;
    std::set<std::string> everyRelation;
};

std::string levelsOf(const NearSearch& search, const std::vector<std::size_t>& levels) {
    std::string text;
    for (const std::size_t m : levels) {
        const NearLevel& level = search.levels[m];
        if (!text.empty()) text += ", ";
        text += std::filesystem::path(search.files[level.file]).stem().string() + " " +
                std::to_string(level.levelNumber);
    }
    return text;
}

std::set<std::string> relationsOf(const NearSearch& search) {
    std::set<std::string> found;
    for (const PuzzlePair& pair : search.pairs) {
        const auto first = search.membersOf(pair.first), second = search.membersOf(pair.second);
        found.insert(levelsOf(search, {first.begin(), first.end()}) + " / " +
                     levelsOf(search, {second.begin(), second.end()}));
    }
    for (const NearGroup& group : search.groups) {
        std::string text;
        for (const std::vector<std::size_t>& side : group) {
            text += (text.empty() ? "" : " / ") + levelsOf(search, side);
        }
        found.insert(text);
    }
    return found;
}

TEST(NearAgainst, RelatesACheckedLevelOnlyWithTheLibraryOrItsOwnFile) {
    const std::vector<AgainstCase> cases = {
        {"LibraryPuzzlesOfOneFileDoNotPairWithEachOther",
         NearRelation::Similar,
         0,
         {{"lib", REGION_1 + REGION_2}, {"new", REGION_3}},
         {"lib 1 / new 1", "lib 2 / new 1"},
         {"lib 1 / lib 2", "lib 1 / new 1", "lib 2 / new 1"}},
        {"ACopyInTheCheckedFileJoinsItsLibraryPuzzle",
         NearRelation::Similar,
         0,
         {{"lib", REGION_1 + REGION_2}, {"new", REGION_1 + REGION_3}},
         {"lib 1, new 1 / lib 2", "lib 1, new 1 / new 2", "lib 2 / new 2"},
         {"lib 1, new 1 / lib 2", "lib 1, new 1 / new 2", "lib 2 / new 2"}},
        {"LevelsOfTwoCheckedFilesDoNotPair",
         NearRelation::Similar,
         0,
         {{"lib", REGION_1}, {"new", REGION_2}, {"other", REGION_3}},
         {"lib 1 / new 1", "lib 1 / other 1"},
         {"lib 1 / new 1", "lib 1 / other 1", "new 1 / other 1"}},
        {"LevelsOfOneCheckedFilePair",
         NearRelation::Similar,
         0,
         {{"lib", REGION_1}, {"new", REGION_2 + REGION_3}},
         {"lib 1 / new 1", "lib 1 / new 2", "new 1 / new 2"},
         {"lib 1 / new 1", "lib 1 / new 2", "new 1 / new 2"}},
        {"OneBoardLibraryLevelsDoNotPair",
         NearRelation::Similar,
         2,
         {{"lib", GOAL_AT_3 + GOAL_AT_4}, {"new", GOAL_AT_5}},
         {"lib 1 / new 1", "lib 2 / new 1"},
         {"lib 1 / lib 2", "lib 1 / new 1", "lib 2 / new 1"}},
        {"OtherLayoutsOfTheLibraryDoNotPair",
         NearRelation::Similar,
         2,
         {{"lib", OPEN_9 + OPEN_10}, {"new", OPEN_11}},
         {"lib 1 / new 1", "lib 2 / new 1"},
         {"lib 1 / lib 2", "lib 1 / new 1", "lib 2 / new 1"}},
        {"TwoLibraryLevelsOfOneBoardMakeNoGroup",
         NearRelation::SameBoard,
         0,
         {{"lib", GOAL_AT_3 + GOAL_AT_4}, {"new", APART}},
         {},
         {"lib 1 / lib 2"}},
        {"ACheckedLevelGroupsTheBoard",
         NearRelation::SameBoard,
         0,
         {{"lib", GOAL_AT_3 + GOAL_AT_4}, {"new", GOAL_AT_5}},
         {"lib 1 / lib 2 / new 1"},
         {"lib 1 / lib 2 / new 1"}},
        {"ALibraryLevelAndItsReverseMakeNoGroup",
         NearRelation::Reversed,
         0,
         {{"lib", FORWARD + REVERSE}, {"new", APART}},
         {},
         {"lib 1 / lib 2"}},
        {"ACheckedReverseGroupsWithTheLibrary",
         NearRelation::Reversed,
         0,
         {{"lib", FORWARD + APART}, {"new", REVERSE}},
         {"lib 1 / new 1"},
         {"lib 1 / new 1"}},
    };
    for (const AgainstCase& c : cases) {
        testing::TempDir dir;
        std::vector<std::string> paths;
        for (const auto& [name, levels] : c.files)
            paths.push_back(dir.write(name + ".hsb", levels));
        NearSettings settings;
        settings.relation = c.relation;
        settings.limit = c.limit;
        settings.against = true;
        settings.firstCheckedFile = 1;
        const NearSearch search = searchNearDuplicates(paths, settings);
        EXPECT_EQ(relationsOf(search), c.expected) << c.name;
        settings.against = false;
        settings.firstCheckedFile = 0;
        EXPECT_EQ(relationsOf(searchNearDuplicates(paths, settings)), c.everyRelation)
            << c.name << ", without --against";
    }
}

}  // namespace
}  // namespace krovane::near
