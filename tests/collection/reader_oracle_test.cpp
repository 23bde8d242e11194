// The collection reader against the obvious reading of a file: the bytes cut
// into lines one at a time, each line classified on its own, the levels'
// rows handed whole to the grid builder's row-by-row overload, and each
// level's title line found by looking back from its first row. Random files
// of rows, key lines, title lines, blank lines, garbage, tabs, every kind of
// line end, overlong rows and lines and levels taller than the limit must
// give the same levels, field by field, and the same header.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "collection/collection_parser.h"
#include "collection/line_reader.h"
#include "collection/title_line.h"
#include "support/text.h"
#include "test_support.h"

namespace krovane::collection {
namespace {

struct OracleLine {
    std::string text;
    bool cut = false;
};

// LF, CR LF and lone CR end a line; a tab runs to the next multiple of 8
// columns; a line keeps its first MAX_LINE_LENGTH characters.
std::vector<OracleLine> splitLines(const std::string& bytes) {
    std::vector<OracleLine> lines;
    OracleLine line;
    std::size_t column = 0;
    const auto put = [&](char c) {
        ++column;
        if (line.text.size() < LineReader::MAX_LINE_LENGTH) {
            line.text += c;
        } else {
            line.cut = true;
        }
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line = OracleLine();
            column = 0;
        } else if (c == '\t') {
            do put(' ');
            while (column % 8 != 0);
        } else {
            put(c);
        }
    }
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
        lines.push_back(std::move(line));
    }
    return lines;
}

bool isRow(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == '#';
}

bool isBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The last non-blank line before the level's first row, when it is neither
// a row, a key line nor drawn like a row, and a blank line or the start of
// the file stands before it.
std::string titleLineBefore(const std::vector<OracleLine>& lines, std::size_t first) {
    std::size_t k = first;
    while (k > 0 && isBlank(lines[k - 1].text)) --k;
    if (k == 0) return "";
    const std::string& line = lines[k - 1].text;
    if (isRow(line) || isKeyLine(line) || drawnLikeRow(line)) return "";
    if (k >= 2 && !isBlank(lines[k - 2].text)) return "";
    return std::string(titleLineText(line));
}

struct OracleHeader {
    bool mouse = true;
    std::string author;
    std::string title;
};

template <typename Target>
void applyKey(Target& target, const std::string& line) {
    const std::size_t colon = line.find(':');
    const auto trim = [](std::string_view s) {
        return support::trimmedLeft(support::trimmedRight(s));
    };
    const std::string_view key = trim(std::string_view(line).substr(0, colon));
    const std::string_view value = trim(std::string_view(line).substr(colon + 1));
    if (support::equalsUpperAscii(key, "MOUSE")) {
        if (support::equalsUpperAscii(value, "OFF")) target.mouse = false;
        if (support::equalsUpperAscii(value, "ON")) target.mouse = true;
    } else if (support::equalsUpperAscii(key, "AUTHOR")) {
        target.author = value;
    } else if (support::equalsUpperAscii(key, "TITLE")) {
        target.title = value;
    }
}

struct OracleFile {
    OracleHeader header;
    std::vector<std::unique_ptr<Level>> levels;
    std::int64_t lines = 0;
    bool endedInsideLevel = false;
};

// A run of rows [first, end): too large with a cut or overlong row or too
// many rows, otherwise built from the rows without their trailing spaces.
std::unique_ptr<Level> oracleLevel(const std::vector<OracleLine>& lines, std::size_t first,
                                   std::size_t end, std::int64_t number) {
    bool tooLarge = end - first > static_cast<std::size_t>(MAX_GRID_SIDE);
    std::vector<std::string> rows;
    for (std::size_t i = first; i < end; ++i) {
        rows.emplace_back(support::trimmedRight(lines[i].text));
        tooLarge = tooLarge || lines[i].cut || rows.back().size() > MAX_ROW_LENGTH;
    }
    if (tooLarge) {
        auto level = std::make_unique<Level>();
        level->levelNumber = number;
        level->tooLarge = true;
        return level;
    }
    return buildGrid(std::span<const std::string>(rows), number);
}

OracleFile readObviously(const std::string& bytes) {
    const std::vector<OracleLine> lines = splitLines(bytes);
    OracleFile file;
    file.lines = static_cast<std::int64_t>(lines.size());
    for (std::size_t i = 0; i < lines.size();) {
        const std::string& line = lines[i].text;
        if (!isRow(line)) {
            if (line.find(':') != std::string::npos) {
                if (file.levels.empty()) {
                    applyKey(file.header, line);
                } else {
                    applyKey(*file.levels.back(), line);
                }
            }
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < lines.size() && isRow(lines[end].text)) ++end;
        auto level = oracleLevel(lines, i, end, static_cast<std::int64_t>(file.levels.size()) + 1);
        if (level) {
            level->firstLine = static_cast<std::int64_t>(i) + 1;
            level->lastLine = static_cast<std::int64_t>(end);
            level->titleLine = titleLineBefore(lines, i);
            // The header's keys all stand before the first level.
            level->mouse = file.header.mouse;
            level->author = file.header.author;
            file.levels.push_back(std::move(level));
            file.endedInsideLevel = end == lines.size();
        }
        i = end;
    }
    return file;
}

// Random files, most of them small; a few hold rows or lines over the
// limits, or a level taller than the limit, and a few are long enough to
// cross the reader's buffer (rows and CR LF pairs cut by a refill).
class RandomCollection {
  public:
    explicit RandomCollection(unsigned seed) : rng_(seed) {}

    std::string file() {
        std::string text;
        const bool big = chance(12);
        const std::size_t items = big ? 4000 : rng_() % 60;
        for (std::size_t i = 0; i < items; ++i) addItem(text, big);
        if (!text.empty() && chance(30)) text.pop_back();
        return text;
    }

  private:
    bool chance(unsigned percent) { return rng_() % 100 < percent; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[rng_() % N];
    }
    std::string end() {
        static const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r"};
        return pick(ends);
    }

    // A row: spaces or a tab, a wall, level characters (now and then
    // another byte), sometimes spaces or a tab behind.
    std::string row() {
        static const char characters[] = {'#', '#', ' ', ' ', ' ', '.',    '$', '*',
                                          '@', '+', '-', '_', 'x', '\xE9', '\0'};
        std::string r = chance(10) ? "\t" : std::string(rng_() % 40, ' ');
        if (chance(5)) r += " \t ";
        r += '#';
        const std::size_t length = chance(20) ? rng_() % 70 : rng_() % 30;
        for (std::size_t k = 0; k < length; ++k) {
            r += chance(70) ? characters[rng_() % 5] : characters[rng_() % sizeof characters];
        }
        if (chance(10)) r += std::string(1 + rng_() % 20, ' ');
        if (chance(3)) r += "\t";
        return r;
    }

    void addLevel(std::string& text) {
        const std::size_t rows = 1 + rng_() % 14;
        for (std::size_t r = 0; r < rows; ++r) text += row() + end();
    }

    void addItem(std::string& text, bool big) {
        static const char* const keys[] = {
            "Title: ",   "title:",     "  tItLe  :  ", "AUTHOR: ", "Author:", "Mouse: off",
            "MOUSE: ON", "mouse : of", "Date: ",       "Title",    "x: # # #"};
        static const char* const others[] = {"",
                                             "",
                                             "",
                                             "   ",
                                             "\t",
                                             " \t ",
                                             "; erim_hex1",
                                             "\"dws001\"",
                                             "'q'",
                                             "Level 7",
                                             " $ # .",
                                             "x # #",
                                             "-- comment --",
                                             ";",
                                             "\"\"",
                                             "  # not a row after all?",
                                             "@ # #"};
        const unsigned kind = rng_() % 10;
        if (kind < 4) {
            addLevel(text);
        } else if (kind < 6) {
            text += std::string(pick(keys)) + std::to_string(rng_() % 100) + end();
        } else if (kind < 9) {
            text += std::string(pick(others)) + end();
        } else if (!chance(big ? 1 : 4)) {
            for (std::size_t k = rng_() % 30; k > 0; --k) text += static_cast<char>(rng_());
        } else {
            addOversized(text);
        }
    }

    // A row over MAX_ROW_LENGTH, a line over MAX_LINE_LENGTH (by its tabs,
    // now and then), or a level of more rows than MAX_GRID_SIDE.
    void addOversized(std::string& text) {
        switch (rng_() % 4) {
            case 0:
                text += "# " + std::string(MAX_ROW_LENGTH - 1 + rng_() % 3, ' ') + "#" + end();
                break;
            case 1:
                text += std::string(LineReader::MAX_LINE_LENGTH - 2 + rng_() % 5, '#') + end();
                break;
            case 2:
                text += "#" + std::string(LineReader::MAX_LINE_LENGTH / 8, '\t') + "#" + end();
                break;
            default:
                for (int r = MAX_GRID_SIDE - 1 + static_cast<int>(rng_() % 3); r > 0; --r) {
                    text += "# @ #" + end();
                }
        }
    }

    std::mt19937 rng_;
};

void expectSameLevel(const Level& read, const Level& expected) {
    EXPECT_EQ(read.levelNumber, expected.levelNumber);
    EXPECT_EQ(read.firstLine, expected.firstLine);
    EXPECT_EQ(read.lastLine, expected.lastLine);
    EXPECT_EQ(read.tooLarge, expected.tooLarge);
    EXPECT_EQ(read.width, expected.width);
    EXPECT_EQ(read.height, expected.height);
    EXPECT_EQ(read.playerCell, expected.playerCell);
    EXPECT_EQ(read.mouse, expected.mouse);
    EXPECT_EQ(read.author, expected.author);
    EXPECT_EQ(read.title, expected.title);
    EXPECT_EQ(read.titleLine, expected.titleLine);
    EXPECT_EQ(read.cells, expected.cells);
}

// The reader gives levels a few at a time, refilling levels it handed out
// before (so that nothing of an earlier level may stay behind in one).
TEST(CollectionReaderOracle, RandomFilesReadAsTheObviousReadingSays) {
    testing::TempDir dir;
    CollectionReader reader;
    std::size_t levels = 0, bigFiles = 0, tooLarge = 0, titled = 0, keyed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        RandomCollection random(seed);
        const std::string bytes = random.file();
        const OracleFile expected = readObviously(bytes);
        ASSERT_TRUE(reader.open(dir.write("c.hsb", bytes)));
        std::vector<std::unique_ptr<Level>> read;
        const std::size_t batch = 1 + seed % 5;
        std::size_t n = 0;
        while (reader.readLevels(read, batch) > 0) {
            for (std::unique_ptr<Level>& level : read) {
                ASSERT_LT(n, expected.levels.size()) << "seed " << seed;
                SCOPED_TRACE("seed " + std::to_string(seed) + ", level " + std::to_string(n + 1));
                const Level& e = *expected.levels[n++];
                expectSameLevel(*level, e);
                tooLarge += e.tooLarge;
                titled += !e.titleLine.empty();
                keyed += !e.title.empty();
                reader.spares.push_back(std::move(level));
            }
            read.clear();
        }
        ASSERT_EQ(n, expected.levels.size()) << "seed " << seed;
        EXPECT_EQ(reader.linesRead(), expected.lines) << "seed " << seed;
        EXPECT_EQ(reader.endedInsideLevel(), expected.endedInsideLevel) << "seed " << seed;
        EXPECT_EQ(reader.mouse, expected.header.mouse) << "seed " << seed;
        EXPECT_EQ(reader.author, expected.header.author) << "seed " << seed;
        EXPECT_EQ(reader.title, expected.header.title) << "seed " << seed;
        levels += n;
        bigFiles += bytes.size() > LineReader::DEFAULT_BUFFER_SIZE;
    }
    EXPECT_GT(levels, 10000u);
    EXPECT_GT(bigFiles, 10u);
    EXPECT_GT(tooLarge, 20u);
    EXPECT_GT(titled, 1000u);
    EXPECT_GT(keyed, 1000u);
}

}  // namespace
}  // namespace krovane::collection
