// The diagnostics read a file as krovane's collection reader does: the same
// levels, numbers, lines, Title keys and title lines, on the fixtures, the
// examples and random files (rows, tabs, keys, comments, titles, line ends
// and levels too large to build).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "collection/collection_parser.h"
#include "diagnostics/file_check.h"
#include "test_support.h"

namespace krovane::diagnostics {
namespace {

struct Seen {
    std::vector<LevelReport> levels;
    std::vector<std::string> titles;
    std::vector<Warning> warnings;
};

class KeepingSink final : public Sink {
  public:
    explicit KeepingSink(Seen& seen) : seen_(seen) {}
    void level(const LevelReport& l) override {
        seen_.levels.push_back(l);
        seen_.titles.emplace_back(l.title);
    }
    void warning(const Warning& w) override { seen_.warnings.push_back(w); }

  private:
    Seen& seen_;
};

// What the comparisons met: levels, and the titles among them by source,
// so that a test can show that both kinds of title were compared.
struct Compared {
    std::size_t levels = 0;
    std::size_t titleKeys = 0;
    std::size_t titleLines = 0;

    Compared& operator+=(const Compared& other) {
        levels += other.levels;
        titleKeys += other.titleKeys;
        titleLines += other.titleLines;
        return *this;
    }
};

// Compares one file's reading with the collection reader's, in both of the
// diagnostics' ways of reading.
Compared compareReadings(const std::string& path, std::int64_t lineCount) {
    collection::Collection collection;
    collection.readCollection(path);
    Compared compared;
    for (bool checkLevels : {true, false}) {
        Seen seen;
        KeepingSink sink(seen);
        FileCheck check;
        EXPECT_TRUE(check.run(path, path, sink, {checkLevels}));
        EXPECT_EQ(static_cast<std::int64_t>(seen.levels.size()), collection.levelCount()) << path;
        for (std::size_t i = 0; i < seen.levels.size() && i + 1 < collection.levels.size(); ++i) {
            const collection::Level& level = *collection.level(static_cast<std::int64_t>(i + 1));
            const LevelReport& report = seen.levels[i];
            EXPECT_EQ(report.level, level.levelNumber) << path;
            EXPECT_EQ(report.firstLine, level.firstLine) << path << " level " << i + 1;
            EXPECT_EQ(report.lastLine, level.lastLine) << path << " level " << i + 1;
            EXPECT_EQ(report.titleSource == TitleSource::Key, !level.title.empty()) << path;
            EXPECT_EQ(report.titleSource == TitleSource::Line,
                      level.title.empty() && !level.titleLine.empty())
                << path << " level " << i + 1;
            EXPECT_EQ(seen.titles[i], collection::displayTitle(level))
                << path << " level " << i + 1;
            ++compared.levels;
            compared.titleKeys += report.titleSource == TitleSource::Key ? 1 : 0;
            compared.titleLines += report.titleSource == TitleSource::Line ? 1 : 0;
        }
        for (const Warning& w : seen.warnings) {
            EXPECT_LE(w.level, static_cast<std::int64_t>(seen.levels.size())) << path;
            EXPECT_LE(w.firstLine, w.lastLine) << path;
            if (lineCount >= 0) {
                EXPECT_LE(w.lastLine, lineCount) << path;
            }
        }
    }
    return compared;
}

TEST(Reading, TheFixturesAndExamplesReadAsKrovaneReadsThem) {
    Compared compared;
    for (const char* root : {KROVANE_DIAGNOSTICS_FIXTURES, KROVANE_EXAMPLES_DIR}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) compared += compareReadings(entry.path().string(), -1);
        }
    }
    EXPECT_GT(compared.levels, 0u);
    EXPECT_GT(compared.titleKeys, 0u);
    EXPECT_GT(compared.titleLines, 0u);
}

// A random line of the kinds that collection files hold, and of the kinds
// that make the readers differ if either errs.
std::string randomLine(std::mt19937& rng) {
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    static const char* const texts[] = {"",
                                        "   ",
                                        "Title: A",
                                        "title : b:c",
                                        "Title:",
                                        "Game: Sokoban",
                                        "GAME:hexoban",
                                        "; name",
                                        "\"quoted\"",
                                        "Author: X",
                                        "text # with wall",
                                        "",
                                        "\t",
                                        ";",
                                        "Level 8: a title",
                                        "'single'"};
    switch (pick(4)) {
        case 0:
            return texts[pick(std::size(texts))];
        case 1: {
            // Drawn like a row, led by something other than a wall.
            std::string line(pick(3), ' ');
            line += "$.@-_"[pick(5)];
            return line + " # # #";
        }
        default: {
            std::string line = pick(4) == 0 ? "\t" : std::string(pick(4), ' ');
            line += '#';
            const std::size_t length = pick(14);
            for (std::size_t i = 0; i < length; ++i) line += " # $.@+*-\t"[pick(10)];
            return line;
        }
    }
}

TEST(Reading, RandomFilesReadAsKrovaneReadsThem) {
    testing::TempDir dir;
    std::mt19937 rng(20240601);
    static const char* const ends[] = {"\n", "\r\n", "\r"};
    Compared compared;
    for (int file = 0; file < 300; ++file) {
        std::string text;
        const int lines = static_cast<int>(rng() % 40);
        for (int i = 0; i < lines; ++i) {
            text += randomLine(rng);
            if (i + 1 < lines || rng() % 2 == 0) text += ends[rng() % 3];
        }
        compared += compareReadings(dir.write("r.hsb", text), lines);
    }
    EXPECT_GT(compared.levels, 0u);
    EXPECT_GT(compared.titleKeys, 0u);
    EXPECT_GT(compared.titleLines, 0u);
}

// Levels too large to build keep their numbers and title lines, as in the
// collection reader: a row too long, and more rows than a grid may have.
TEST(Reading, LevelsTooLargeKeepTheirNumbers) {
    testing::TempDir dir;
    const std::string row = "# @ $ . #\n";
    std::string tall;
    for (int i = 0; i <= collection::MAX_GRID_SIDE; ++i) tall += row;
    const std::string text = row + "\n; wide\n" + "#" +
                             std::string(collection::MAX_ROW_LENGTH, ' ') + "#\n" + row +
                             "\n\"tall\"\n" + tall + "\n" + row;
    const Compared compared = compareReadings(dir.write("large.hsb", text), -1);
    EXPECT_EQ(compared.levels, 2u * 4);
    EXPECT_EQ(compared.titleLines, 2u * 2);
}

}  // namespace
}  // namespace krovane::diagnostics
