#include "diagnostics/file_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "collection/collection_parser.h"
#include "test_support.h"

namespace krovane::diagnostics {
namespace {

const std::string FIXTURES = KROVANE_DIAGNOSTICS_FIXTURES;

// A warning as a test writes it down.
struct Expected {
    Kind kind;
    std::int64_t level;
    std::int64_t firstLine;
    std::int64_t lastLine;
    std::string message;
};

bool operator==(const Expected& e, const Warning& w) {
    return e.kind == w.kind && e.level == w.level && e.firstLine == w.firstLine &&
           e.lastLine == w.lastLine && e.message == w.message;
}

void PrintTo(const Expected& e, std::ostream* out) {
    *out << kindName(e.kind) << " level " << e.level << " lines " << e.firstLine << "-"
         << e.lastLine << ": " << e.message;
}

struct RecordedLevel {
    std::int64_t level, firstLine, lastLine;
    std::string title;
    TitleSource titleSource;
};

// What a pass reported, in order: levels and warnings as they came.
class RecordingSink final : public Sink {
  public:
    void level(const LevelReport& l) override {
        levels.push_back({l.level, l.firstLine, l.lastLine, std::string(l.title), l.titleSource});
        order.push_back(l.level);
    }
    void warning(const Warning& w) override {
        Warning copy = w;
        copy.file = {};
        warnings.push_back(std::move(copy));
        // A warning's level, negated, beside the levels' numbers.
        order.push_back(-w.level);
        files.emplace_back(w.file);
    }
    std::vector<RecordedLevel> levels;
    std::vector<Warning> warnings;
    std::vector<std::int64_t> order;
    std::vector<std::string> files;
};

RecordingSink checkFile(const std::string& path, CheckOptions options = {}) {
    RecordingSink sink;
    FileCheck check;
    EXPECT_TRUE(check.run(path, "named.hsb", sink, options)) << path;
    return sink;
}

std::vector<std::string> fixtureFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(FIXTURES)) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The advice that ends the warnings of each kind.
const std::string OFF_GRID_FIX =
    " (the lowest row whose first wall stands furthest left), so they are read half a cell "
    "aside: move them by one column, so that each row's cells stand between those of the rows "
    "next to it.";
const std::string ROW_FIX =
    " A row's first character other than a space must be '#': draw what stands before its "
    "first wall as spaces, or wall it in.";
const std::string PLAYERS_FIX =
    "(the lowest, then the leftmost), and the others as floor, or as goals where they are "
    "'+'. Keep one mark; a level for several pushers cannot be written in this format.";
const std::string AREA =
    " in the player's area (the cells the player reaches with the boxes "
    "taken away), but a level needs as many goals as boxes: ";
const std::string NO_LEVEL =
    "No level found: a level is a run of lines whose first character other than a space is '#'.";

struct FixtureCase {
    const char* file;
    std::vector<Expected> warnings;
};

void PrintTo(const FixtureCase& c, std::ostream* out) {
    *out << c.file;
}

// One file per defect, each with every warning it must give and no other:
// first the defects of a level's shape.
std::vector<FixtureCase> shapeCases() {
    return {
        {"off_grid_cell.hsb",
         {{Kind::OffGrid, 1, 2, 2,
           "Line 2 holds cells half a cell off the hexagonal grid that line 3 sets" +
               OFF_GRID_FIX}}},
        // Two rows moved by one column: read half a cell aside, they open the level.
        {"off_grid_shifted.hsb",
         {{Kind::OffGrid, 1, 4, 5,
           "Lines 4-5 hold cells half a cell off the hexagonal grid that line 3 sets" +
               OFF_GRID_FIX},
          {Kind::AreaAtEdge, 1, 4, 5,
           "The player's area is not closed by walls: it reaches the edge of the drawing on "
           "lines 4-5. Close it with walls."}}},
        // Two rows led by a tab: 3 columns too far (off the grid) and 4 (two
        // cells aside); the trailing tab of line 3 moves nothing.
        {"off_grid_tab.hsb",
         {{Kind::OffGrid, 1, 1, 1,
           "Line 1 holds cells half a cell off the hexagonal grid that line 3 sets" + OFF_GRID_FIX +
               " Lines 1-2 start with a tab, counted as 8 columns: draw with spaces instead."},
          {Kind::AreaAtEdge, 1, 1, 5,
           "The player's area is not closed by walls: it reaches the edge of the drawing on "
           "lines 1-5. Close it with walls. Lines 1-2 start with a tab, counted as 8 columns: "
           "draw with spaces instead."}}},
        {"area_at_edge.hsb",
         {{Kind::AreaAtEdge, 1, 5, 5,
           "The player's area is not closed by walls: it reaches the edge of the drawing on "
           "line 5. Close it with walls."}}},
    };
}

// Lines beside a level that end it, and what a whole file says of itself.
std::vector<FixtureCase> lineCases() {
    return {
        // A decoration box before a row's first wall cuts the level in two.
        {"row_outside_between.hsb",
         {{Kind::RowOutsideLevel, 1, 3, 3,
           "Line 3, between the level and the next, is drawn like a level row but starts with "
           "'$', not '#', so it is no level row and cuts one level in two: level 1 ends at line "
           "2, and the rows from line 4 on are read as level 2, which moves the number of every "
           "later level up by one." +
               ROW_FIX}}},
        {"row_outside_after.hsb",
         {{Kind::AreaAtEdge, 1, 4, 4,
           "The player's area is not closed by walls: it reaches the edge of the drawing on "
           "line 4. Close it with walls."},
          {Kind::RowOutsideLevel, 1, 5, 5,
           "Line 5, just after the level, is drawn like a level row but starts with '-', not "
           "'#', so it is no level row: the level ends at line 4." +
               ROW_FIX}}},
        {"row_outside_before.hsb",
         {{Kind::RowOutsideLevel, 1, 3, 3,
           "Line 3, just before the level, is drawn like a level row but starts with '_', not "
           "'#', so it is no level row: the level starts at line 4." +
               ROW_FIX},
          {Kind::AreaAtEdge, 1, 4, 4,
           "The player's area is not closed by walls: it reaches the edge of the drawing on "
           "line 4. Close it with walls."}}},
        // Square levels in a file marked so: the level itself falls off the grid.
        {"other_game.hsb",
         {{Kind::OtherGame, 0, 1, 1,
           "The file is marked \"Game: Sokoban\", a game not played on a hexagonal grid, yet "
           "krovane reads its levels as hexagonal ones: keep them with collections of their own "
           "game, or, if they are hexagonal, mark the file \"Game: Hexoban\"."},
          {Kind::OffGrid, 1, 3, 5,
           "Lines 3-5 hold cells half a cell off the hexagonal grid that line 5 sets" +
               OFF_GRID_FIX}}},
        {"other_game_level.hsb",
         {{Kind::OtherGame, 2, 13, 13,
           "The level is marked \"Game: Octoban\", a game not played on a hexagonal grid, yet "
           "krovane reads it as a hexagonal level: move it to a collection of its own game."}}},
        {"no_levels.hsb", {{Kind::NoLevels, 0, 1, 2, NO_LEVEL}}},
        {"no_levels_dashes.hsb",
         {{Kind::NoLevels, 0, 1, 3,
           NO_LEVEL + " 3 lines are drawn like level rows but start with another character, the "
                      "first on line 1: start each row with its wall."}}},
        {"empty.hsb", {{Kind::NoLevels, 0, 0, 0, NO_LEVEL}}},
    };
}

// What a level holds; then the clean files, which must give no warning.
std::vector<FixtureCase> contentCases() {
    return {
        // Two marks in two rows; then '@' and '+' in one row, the '+' a goal.
        {"several_players.hsb",
         {{Kind::SeveralPlayers, 1, 3, 4,
           "2 player marks, on lines 3-4, but a level has one player: it is read with the one "
           "on line 4 " +
               PLAYERS_FIX},
          {Kind::SeveralPlayers, 2, 9, 9,
           "2 player marks, on line 9, but a level has one player: it is read with the one on "
           "line 9 " +
               PLAYERS_FIX},
          {Kind::BoxesGoalsUnequal, 2, 7, 11,
           "1 box and 2 goals" + AREA + "add 1 box or remove 1 goal."}}},
        {"boxes_goals_unequal.hsb",
         {{Kind::BoxesGoalsUnequal, 1, 1, 5,
           "2 boxes and 1 goal" + AREA + "add 1 goal or remove 1 box."},
          {Kind::BoxesGoalsUnequal, 2, 7, 11,
           "1 box and 2 goals" + AREA + "add 1 box or remove 1 goal."}}},
        // Header keys, Game: Hexoban, reference rows even (the shifted
        // layout) and odd, a line of dashes (no wall in it) after a level.
        {"clean_hex.hsb", {}},
        // CR LF, every row led by a tab, a tab inside a row that lines up.
        {"clean_crlf_tabs.hsb", {}},
        // A box and floor outside the walls, an odd indentation.
        {"clean_decorated.hsb", {}},
        {"titles.hsb", {}},
        {"titles_start.hsb", {}},
        {"titles_header_key.hsb", {}},
    };
}

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, GivesExactlyTheWarningsExpected) {
    const FixtureCase& c = GetParam();
    const RecordingSink sink = checkFile(FIXTURES + "/" + c.file);
    ASSERT_EQ(sink.warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
        EXPECT_EQ(c.warnings[i], sink.warnings[i]) << i;
    }
    for (const std::string& file : sink.files) EXPECT_EQ(file, "named.hsb");
}

std::vector<FixtureCase> fixtureCases() {
    std::vector<FixtureCase> cases = shapeCases();
    for (auto part : {lineCases(), contentCases()})
        cases.insert(cases.end(), part.begin(), part.end());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(fixtureCases()),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(FileCheck, EveryFixtureIsInTheTable) {
    std::vector<std::string> listed;
    for (const FixtureCase& c : fixtureCases()) listed.push_back(c.file);
    std::sort(listed.begin(), listed.end());
    // By name alone: Windows joins the folder and the name with a backslash.
    std::vector<std::string> found;
    for (const std::string& file : fixtureFiles()) {
        found.push_back(std::filesystem::path(file).filename().string());
    }
    EXPECT_EQ(listed, found);
}

// Each level comes once, in order, before its own warnings; a file's own
// warnings (level 0) may come anywhere.
TEST(FileCheck, EachLevelComesBeforeItsWarnings) {
    std::size_t levelWarnings = 0;
    for (const std::string& file : fixtureFiles()) {
        const RecordingSink sink = checkFile(file);
        std::int64_t lastLevel = 0;
        for (std::int64_t item : sink.order) {
            if (item > 0) {
                EXPECT_EQ(item, lastLevel + 1) << file;
                lastLevel = item;
            } else if (item < 0) {
                EXPECT_EQ(-item, lastLevel) << file;
                ++levelWarnings;
            }
        }
    }
    EXPECT_GT(levelWarnings, 0u);
}

// Without the level checks, the warnings that the lines alone give are the
// same, and no other comes.
TEST(FileCheck, LinesOnlyGivesTheLineWarnings) {
    std::size_t compared = 0;
    for (const std::string& file : fixtureFiles()) {
        std::vector<Warning> expected;
        for (const Warning& w : checkFile(file).warnings) {
            if (w.kind == Kind::RowOutsideLevel || w.kind == Kind::OtherGame ||
                w.kind == Kind::NoLevels) {
                expected.push_back(w);
            }
        }
        const RecordingSink linesOnly = checkFile(file, CheckOptions{false});
        ASSERT_EQ(linesOnly.warnings.size(), expected.size()) << file;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(linesOnly.warnings[i].message, expected[i].message) << file;
            EXPECT_EQ(linesOnly.warnings[i].level, expected[i].level) << file;
        }
        compared += expected.size();
    }
    EXPECT_GT(compared, 0u);
}

TEST(FileCheck, AFileThatCannotBeOpenedReportsNothing) {
    RecordingSink sink;
    FileCheck check;
    EXPECT_FALSE(check.run("/nonexistent/krovane/file.hsb", "x", sink));
    EXPECT_FALSE(check.run(FIXTURES, "a folder", sink));
    EXPECT_TRUE(sink.order.empty());
}

// One checker for many files keeps nothing of one file for the next.
TEST(FileCheck, ACheckerStartsEachFileAfresh) {
    FileCheck check;
    for (const std::string& file : fixtureFiles()) {
        RecordingSink fresh = checkFile(file);
        RecordingSink reused;
        ASSERT_TRUE(check.run(file, "named.hsb", reused));
        ASSERT_EQ(reused.order, fresh.order) << file;
        for (std::size_t i = 0; i < fresh.warnings.size(); ++i) {
            EXPECT_EQ(reused.warnings[i].message, fresh.warnings[i].message) << file;
        }
    }
}

}  // namespace
}  // namespace krovane::diagnostics
