#include "collection/collection_parser.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace krovane::collection {
namespace {

// The temporary directory goes out of scope on return, so callers can examine only what the
// collection itself holds.
std::unique_ptr<Collection> readCollectionText(const std::string& text) {
    testing::TempDir dir;
    auto collection = std::make_unique<Collection>();
    collection->readCollection(dir.write("c.hsb", text));
    return collection;
}

TEST(CollectionParser, ElevenLineExample) {
    auto c = readCollectionText(
        "Title: Set One\n"
        "author: Someone\n"
        "\n"
        " # # #\n"
        "# @ $ #\n"
        " # # #\n"
        "\n"
        "TITLE: First\n"
        " # # #\n"
        "# @ . #\n"
        " # # #");
    ASSERT_EQ(c->levelCount(), 2);
    // Slot 0 is a null placeholder, so a level's number is also its index: two levels need three
    // slots.
    ASSERT_EQ(c->levels.size(), 3u);
    EXPECT_EQ(c->levels[0], nullptr);
    EXPECT_EQ(c->title, "Set One");
    EXPECT_EQ(c->author, "Someone");
    const Level& first = *c->level(1);
    EXPECT_EQ(first.firstLine, 4);
    EXPECT_EQ(first.lastLine, 6);
    EXPECT_EQ(first.levelNumber, 1);
    EXPECT_EQ(first.author, "Someone");
    EXPECT_EQ(first.title, "First");
    const Level& second = *c->level(2);
    EXPECT_EQ(second.firstLine, 9);
    EXPECT_EQ(second.lastLine, 11);
    EXPECT_EQ(second.levelNumber, 2);
    // Unlike the author, the collection's title is not handed down to a level without its own.
    EXPECT_EQ(second.title, "");
}

// Without a level even the null slot 0 is absent, and a file that cannot be opened leaves the
// count at 0 without throwing.
TEST(CollectionParser, FilesWithoutLevelsHaveNoSlots) {
    EXPECT_EQ(readCollectionText("")->levelCount(), 0);
    EXPECT_TRUE(readCollectionText("just text\nTitle: x\n")->levels.empty());
    Collection missing;
    missing.readCollection("/nonexistent/krovane/file.hsb");
    EXPECT_EQ(missing.levelCount(), 0);
}

TEST(CollectionParser, RecognisesLevelLines) {
    // Indented and tab-led rows are level rows; a line whose first non-blank
    // is not '#' ends the level even with a '#' later; a ':' in a row is no key.
    auto c = readCollectionText("   # # #\n\t# @ #\n # #:x\nTitle: has # inside\n# @ #\n");
    ASSERT_EQ(c->levelCount(), 2);
    EXPECT_EQ(c->level(1)->firstLine, 1);
    EXPECT_EQ(c->level(1)->lastLine, 3);
    EXPECT_EQ(c->level(1)->title, "has # inside");
    EXPECT_EQ(c->level(2)->firstLine, 5);
}

TEST(CollectionParser, RecognisesDeeplyIndentedLines) {
    // Sixteen spaces and more, the first other character inside a later
    // block of sixteen: rows stay rows, a line led by another character or
    // holding only spaces is not one.
    const std::string s16(16, ' ');
    const std::string walls = "# # # # # # # # # #";
    auto c = readCollectionText(s16 + " " + walls + "\n" + s16 + s16 + "# @ # # # # # # # #\n" +
                                s16 + "    x " + walls + "\n" + s16 + s16 + s16 + "\n" + s16 +
                                walls + "\n" + s16 + "# @ # # # # # # # #\n");
    ASSERT_EQ(c->levelCount(), 2);
    EXPECT_EQ(c->level(1)->firstLine, 1);
    EXPECT_EQ(c->level(1)->lastLine, 2);
    EXPECT_EQ(c->level(2)->firstLine, 5);
    EXPECT_EQ(c->level(2)->lastLine, 6);
}

// The expected values describe the level after its key lines were applied, including what it
// inherited from the header.
struct KeyCase {
    const char* name;
    std::string lines;  // key lines placed after one level
    bool mouse;
    std::string author;
    std::string title;
};

// Cases print as their names, so that test names stay readable and the same
// from build to build.
void PrintTo(const KeyCase& k, std::ostream* out) {
    *out << k.name;
}

class KeyLineTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyLineTest, AppliesToTheLevelBeforeIt) {
    const KeyCase& k = GetParam();
    // The header author shows whether a case touched the field: "Header" means it was left alone,
    // while an empty "Author:" replaces it with an empty string.
    auto c = readCollectionText("Author: Header\n\n# @ #\n" + k.lines);
    ASSERT_EQ(c->levelCount(), 1);
    EXPECT_EQ(c->level(1)->mouse, k.mouse);
    EXPECT_EQ(c->level(1)->author, k.author);
    EXPECT_EQ(c->level(1)->title, k.title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyLineTest,
    ::testing::Values(
        KeyCase{"LowerCaseKeyAndValue", "mouse : off\n", false, "Header", ""},
        KeyCase{"UnknownValuesLeaveMouse", "MOUSE: of\nMouse: yes\n", true, "Header", ""},
        KeyCase{"MouseBackOn", "MOUSE: OFF\nMOUSE:on\n", true, "Header", ""},
        KeyCase{"EmptyValue", "Author:\nTitle:   \n", true, "", ""},
        KeyCase{"ValueKeepsLaterColons", "Title: a:b \n", true, "Header", "a:b"},
        KeyCase{"KeyTrimmedBothSides", "  tItLe   :  T  \n", true, "Header", "T"},
        KeyCase{"OtherKeysIgnored", "Date: 2001\n", true, "Header", ""},
        KeyCase{"AfterOtherLines", "\nsome comment\n\nTitle: Far\n", true, "Header", "Far"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CollectionParser, HeaderMouseOffAppliesToEveryLevel) {
    // Each level starts with the header's setting, and the last line switches the mouse on for
    // level 2 alone.
    auto c = readCollectionText("MOUSE: OFF\n\n# @ #\n\n# @ #\nMouse: On\n");
    ASSERT_EQ(c->levelCount(), 2);
    EXPECT_FALSE(c->mouse);
    EXPECT_FALSE(c->level(1)->mouse);
    EXPECT_TRUE(c->level(2)->mouse);
}

TEST(CollectionParser, TooLargeLevelsKeepTheirSlotAndLines) {
    std::string tall;
    for (int i = 0; i < 4097; ++i) tall += "# @ #\n";
    std::string longRow = "# " + std::string(MAX_ROW_LENGTH, ' ') + "#\n";
    auto c = readCollectionText("# @ #\n\n" + tall + "\n" + longRow + "Title: Long\n\n# @ #\n");
    ASSERT_EQ(c->levelCount(), 4);
    EXPECT_FALSE(c->level(1)->tooLarge);
    const Level& tallLevel = *c->level(2);
    EXPECT_TRUE(tallLevel.tooLarge);
    EXPECT_EQ(tallLevel.firstLine, 3);
    EXPECT_EQ(tallLevel.lastLine, 4099);
    // No grid is kept for such a level, so there is no player cell although every row has an @.
    EXPECT_EQ(tallLevel.playerCell, -1);
    EXPECT_TRUE(tallLevel.cells.empty());
    EXPECT_TRUE(c->level(3)->tooLarge);
    EXPECT_EQ(c->level(3)->title, "Long");
    EXPECT_EQ(c->level(3)->firstLine, 4101);
    EXPECT_FALSE(c->level(4)->tooLarge);
    // Levels that are too large still use up a number, so the last one is 4, not 2.
    EXPECT_EQ(c->level(4)->levelNumber, 4);
}

TEST(CollectionParser, AtTheRowLimitALevelIsStillBuilt) {
    std::string rows;
    for (int i = 0; i < 4096; ++i) rows += "# @ #\n";
    auto c = readCollectionText(rows);
    ASSERT_EQ(c->levelCount(), 1);
    EXPECT_FALSE(c->level(1)->tooLarge);
    // The grid adds a border row above and below: 4096 + 2.
    EXPECT_EQ(c->level(1)->height, 4098);
}

// A piece of a file starts where a level's rows end, at the first line
// that is no row right after a row that starts inside the piece's bytes (a
// row only partly inside does not count), and ends before the first such
// line whose row starts at or after the piece's end: the piece before it
// reads on to there. A CR LF pair is never cut, and a piece with no such
// row reads nothing. The lines below start at 0 (a row), 7 (a key line),
// 17 (blank), 19 and 26 (rows) and 32, so cuts stand before 7 (row 0) and
// 32 (row 26).
TEST(CollectionParser, PiecesStartWhereALevelsRowsEnd) {
    testing::TempDir dir;
    const std::string text = "# @ #\r\nTitle: A\r\n\r\n # $ #\n# . #\rx\n";
    platform::RegularFile file;
    ASSERT_TRUE(file.open(dir.write("c.hsb", text)));
    struct Case {
        std::uint64_t begin, end;
        std::int64_t lines;  // the piece's lines; -1 for no start
    };
    const Case cases[] = {{1, 34, 1},   {6, 34, 1},  {20, 34, 1}, {26, 34, 1},
                          {27, 34, -1}, {8, 26, -1}, {8, 27, 1}};
    for (const Case& c : cases) {
        CollectionReader reader;
        const bool started = reader.startLaterPiece(file, c.begin, c.end, {});
        std::vector<std::unique_ptr<Level>> levels;
        while (reader.readLevels(levels, 10) > 0) {
        }
        EXPECT_EQ(started ? reader.linesRead() : -1, c.lines) << c.begin << " to " << c.end;
    }
    // The first piece, cut at 3 and at 10: the second cut's row starts at
    // 26, so both end with the level before it.
    for (const std::uint64_t end : {3, 10}) {
        CollectionReader first;
        first.startFirstPiece(file, end);
        std::vector<std::unique_ptr<Level>> levels;
        while (first.readLevels(levels, 10) > 0) {
        }
        EXPECT_EQ(first.linesRead(), 5) << end;
        ASSERT_EQ(levels.size(), 2u) << end;
        EXPECT_EQ(levels[0]->title, "A");
    }
}

}  // namespace
}  // namespace krovane::collection
