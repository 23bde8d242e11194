#include "collection/line_reader.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/simd.h"
#include "test_support.h"

namespace krovane::collection {
namespace {

struct ReaderCase {
    const char* name;
    std::string bytes;
    // Each expected line with the position after reading it.
    std::vector<std::pair<std::string, std::uint64_t>> lines;
};

// Cases print as their names, so that test names stay readable and the same
// from build to build.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<ReaderCase> readerCases() {
    std::string line255(255, 'x');
    std::string line1000(1000, 'y');
    return {
        {"CrLfThenLastLineWithoutEnd", "abc\r\nx", {{"abc", 5}, {"x", 6}}},
        {"CrAtEndOfFile", "abc\r", {{"abc", 4}}},
        {"LoneCrThenCrLf", "\r\r\n", {{"", 1}, {"", 3}}},
        {"LfThenCr", "\n\ra", {{"", 1}, {"", 2}, {"a", 3}}},
        {"CrLfAtChunkEdge", line255 + "\r\nz", {{line255, 257}, {"z", 258}}},
        {"TabsExpandToMultiplesOfEight",
         "ab\tc\n\t\tx\n12345678\ty",
         {{"ab      c", 5}, {std::string(16, ' ') + "x", 9}, {"12345678        y", 19}}},
        {"TabAtColumnSeven", "1234567\t|", {{"1234567 |", 9}}},
        {"NulBytesKept", std::string("a\0b\n", 4), {{std::string("a\0b", 3), 4}}},
        {"FinalLineEndGivesNoEmptyLine", "a\nb\n", {{"a", 2}, {"b", 4}}},
        {"LongLineWithoutEnd", line1000, {{line1000, 1000}}},
        {"EmptyFile", "", {}},
        // Line ends and tabs on either side of 16-byte steps within a line.
        {"BreaksAroundSixteenBytes",
         std::string(15, 'a') + "\n" + std::string(16, 'b') + "\r\n" + std::string(17, 'c') + "\t" +
             std::string(31, 'd') + "\n",
         {{std::string(15, 'a'), 16},
          {std::string(16, 'b'), 34},
          {std::string(17, 'c') + std::string(7, ' ') + std::string(31, 'd'), 84}}},
    };
}

class LineReaderTest : public ::testing::TestWithParam<std::tuple<ReaderCase, std::size_t>> {};

TEST_P(LineReaderTest, DeliversLinesAndPositionsWhateverTheBufferSize) {
    const auto& [c, bufferSize] = GetParam();
    testing::TempDir dir;
    std::string path = dir.write("f.txt", c.bytes);
    LineReader reader(bufferSize);
    ASSERT_TRUE(reader.open(path));
    std::string line;
    for (const auto& [text, position] : c.lines) {
        ASSERT_FALSE(reader.atEnd());
        reader.readLine(line);
        EXPECT_EQ(line, text);
        EXPECT_EQ(reader.position(), position);
        EXPECT_FALSE(reader.lineWasCut());
    }
    EXPECT_TRUE(reader.atEnd());

    // The same lines seen in place, and readLine and nextLine taking turns.
    for (int turns = 1; turns <= 2; ++turns) {
        LineReader viewer(bufferSize);
        ASSERT_TRUE(viewer.open(path));
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            ASSERT_FALSE(viewer.atEnd());
            if (turns == 2 && i % 2 == 1) {
                viewer.readLine(line);
            } else {
                line = viewer.nextLine();
            }
            EXPECT_EQ(line, c.lines[i].first) << i;
            EXPECT_EQ(viewer.position(), c.lines[i].second) << i;
        }
        EXPECT_TRUE(viewer.atEnd());
    }
}

// Lines that lie whole in the buffer are seen in place; a line cut by the
// buffer's end, a tab, an overlong line or a CR at the buffer's end is
// assembled, and all come out as readLine gives them.
TEST(LineReader, NextLineSeesWholeLinesInPlace) {
    testing::TempDir dir;
    const std::string overlong(LineReader::MAX_LINE_LENGTH + 3, '#');
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 37), 'a' + i % 26);
        bytes += i % 7 == 0 ? "\tx\r\n" : i % 5 == 0 ? "\r" : "\n";
        if (i == 100) bytes += overlong + "\n";
    }
    const std::string path = dir.write("f.txt", bytes);
    for (std::size_t bufferSize : {std::size_t{64}, std::size_t{1000}, std::size_t{1} << 20}) {
        LineReader reference(bufferSize), viewer(bufferSize);
        ASSERT_TRUE(reference.open(path) && viewer.open(path));
        std::string expected;
        while (!reference.atEnd()) {
            reference.readLine(expected);
            ASSERT_FALSE(viewer.atEnd());
            ASSERT_EQ(viewer.nextLine(), expected) << bufferSize;
            ASSERT_EQ(viewer.position(), reference.position());
            ASSERT_EQ(viewer.lineWasCut(), reference.lineWasCut());
            ASSERT_EQ(viewer.firstTabColumn(), reference.firstTabColumn());
        }
        EXPECT_TRUE(viewer.atEnd());
        EXPECT_GT(viewer.linesInPlace(), 100u) << bufferSize;
    }
}

// nextLineInPlace gives the lines nextLine would while they lie whole in
// the buffer and hold no tab, with their first byte other than a space
// (past 32 spaces too), and declines the others without reading them,
// which nextLine then reads. The lines it gave since the last
// decline still stand unchanged when it declines (it never reads into the
// buffer), with SCAN_SLACK readable bytes behind each.
TEST(LineReader, LinesInPlaceStayPutUntilAnotherRead) {
    testing::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 45), ' ');
        bytes += std::string(static_cast<std::size_t>(i % 41), 'a' + i % 26);
        bytes += i % 11 == 0 ? "\tx\r\n" : i % 5 == 0 ? "\r" : i % 3 == 0 ? "\r\n" : "\n";
    }
    const std::string path = dir.write("f.txt", bytes);
    for (std::size_t bufferSize : {std::size_t{64}, std::size_t{1000}, std::size_t{1} << 20}) {
        LineReader reference(bufferSize), viewer(bufferSize);
        ASSERT_TRUE(reference.open(path) && viewer.open(path));
        std::vector<std::pair<std::string_view, std::string>> seen;
        std::uint64_t declined = 0;
        std::string expected;
        while (!reference.atEnd()) {
            reference.readLine(expected);
            ASSERT_FALSE(viewer.atEnd());
            std::string_view line;
            std::size_t first = SIZE_MAX;
            if (viewer.nextLineInPlace(line, first)) {
                EXPECT_EQ(first, std::min(expected.find_first_not_of(' '), expected.size()));
                seen.emplace_back(line, expected);
                volatile char behind = line.data()[line.size() + LineReader::SCAN_SLACK - 1];
                (void)behind;
            } else {
                ++declined;
                for (const auto& [view, text] : seen) ASSERT_EQ(view, text) << bufferSize;
                seen.clear();
                line = viewer.nextLine();
            }
            ASSERT_EQ(line, expected) << bufferSize;
            ASSERT_EQ(viewer.position(), reference.position());
        }
        EXPECT_TRUE(viewer.atEnd());
        EXPECT_GT(viewer.linesInPlace(), 100u) << bufferSize;
        EXPECT_GT(declined, 20u) << bufferSize;
    }
}

// Where each line's first tab stood, after the expansion before it: a
// line without a tab says none, also right after one that had tabs, and a
// line cut by the buffer's end says the same as a whole one.
TEST(LineReader, NamesTheColumnOfALinesFirstTab) {
    testing::TempDir dir;
    const std::string path = dir.write("f.txt", "ab\tc\td\n\t#\nplain\r\n1234567\t\ty\nz\t");
    const std::vector<std::size_t> expected = {2, 0, SIZE_MAX, 7, 1};
    for (std::size_t bufferSize : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
        for (bool inPlace : {false, true}) {
            LineReader reader(bufferSize);
            ASSERT_TRUE(reader.open(path));
            std::string line;
            for (std::size_t column : expected) {
                ASSERT_FALSE(reader.atEnd());
                if (inPlace) {
                    reader.nextLine();
                } else {
                    reader.readLine(line);
                }
                EXPECT_EQ(reader.firstTabColumn(), column) << bufferSize << " " << inPlace;
            }
            EXPECT_TRUE(reader.atEnd());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineReaderTest,
                         ::testing::Combine(::testing::ValuesIn(readerCases()),
                                            ::testing::Values(1, 2, 3, 256, 65536)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_buffer" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(LineReader, KeepsTheHeadOfAnOverlongLineAndMarksItCut) {
    testing::TempDir dir;
    std::string longLine(LineReader::MAX_LINE_LENGTH + 10, '#');
    std::string path = dir.write("f.txt", longLine + "\nnext\n");
    LineReader reader(4096);
    ASSERT_TRUE(reader.open(path));
    std::string line;
    reader.readLine(line);
    EXPECT_EQ(line.size(), LineReader::MAX_LINE_LENGTH);
    EXPECT_TRUE(reader.lineWasCut());
    reader.readLine(line);
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(reader.lineWasCut());
}

TEST(LineReader, TabsCountTowardsTheLineLimit) {
    testing::TempDir dir;
    std::string tabs(LineReader::MAX_LINE_LENGTH / 8 + 1, '\t');
    std::string path = dir.write("f.txt", tabs);
    LineReader reader;
    ASSERT_TRUE(reader.open(path));
    std::string line;
    reader.readLine(line);
    EXPECT_EQ(line.size(), LineReader::MAX_LINE_LENGTH);
    EXPECT_TRUE(reader.lineWasCut());
}

TEST(LineReader, RefusesWhatIsNotARegularFile) {
    testing::TempDir dir;
    LineReader missing;
    EXPECT_FALSE(missing.open((dir.path() / "missing").string()));
    LineReader directory;
    EXPECT_FALSE(directory.open(dir.path().string()));
}

}  // namespace
}  // namespace krovane::collection

namespace krovane::collection {
namespace {

TEST(LineReader, AFileThatShrinksEndsInsteadOfHanging) {
    testing::TempDir dir;
    std::string path = dir.write("f.txt", std::string(1000, 'a') + "\nb\n");
    LineReader reader(16);
    ASSERT_TRUE(reader.open(path));
#ifdef _WIN32
    // Windows opens it so that others may read it but not write it: it
    // cannot shrink while it is read.
    EXPECT_THROW(std::filesystem::resize_file(path, 8), std::filesystem::filesystem_error);
#else
    std::filesystem::resize_file(path, 8);
    std::string line;
    reader.readLine(line);
    EXPECT_EQ(line, "aaaaaaaa");
    EXPECT_TRUE(reader.atEnd());
#endif
}

}  // namespace
}  // namespace krovane::collection

namespace krovane::collection {
namespace {

// The scalar test build must really build the scalar loops.
TEST(LineReader, TheScalarBuildLeavesOutTheSse2Loops) {
#if defined(KROVANE_SCALAR)
    EXPECT_EQ(KROVANE_SSE2, 0);
#elif defined(__SSE2__)
    EXPECT_EQ(KROVANE_SSE2, 1);
#endif
}

}  // namespace
}  // namespace krovane::collection
