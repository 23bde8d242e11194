// The collection reader against the obvious reading of a file
// (reader_oracle.h): random files of rows, key lines, title lines, blank
// lines, garbage, tabs, every kind of line end, overlong rows and lines and
// levels taller than the limit must give the same levels, field by field,
// and the same header.
#include "collection/reader_oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace krovane::collection {
namespace {

using namespace reader_oracle;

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
        // A file of its own: on Windows the one the reader still holds open
        // cannot be written over.
        ASSERT_TRUE(reader.open(dir.write("c" + std::to_string(seed) + ".hsb", bytes)));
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
