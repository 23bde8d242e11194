// Each level's title, Title key or else title line, as the diagnostics and
// the collection reader give it, on the fixtures that hold each case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collection/collection_parser.h"
#include "diagnostics/file_check.h"

namespace krovane::diagnostics {
namespace {

const std::string FIXTURES = KROVANE_DIAGNOSTICS_FIXTURES;

struct TitleCase {
    const char* file;
    // Each level's title and where it comes from, in order.
    std::vector<std::pair<std::string, TitleSource>> titles;
};

class TitleSink final : public Sink {
  public:
    void level(const LevelReport& l) override {
        titles.emplace_back(std::string(l.title), l.titleSource);
        EXPECT_EQ(l.level, static_cast<std::int64_t>(titles.size()));
    }
    void warning(const Warning&) override {}
    std::vector<std::pair<std::string, TitleSource>> titles;
};

// The titles of the collection reader's levels, and their sources.
std::vector<std::pair<std::string, TitleSource>> readerTitles(const std::string& path) {
    collection::Collection collection;
    collection.readCollection(path);
    std::vector<std::pair<std::string, TitleSource>> titles;
    for (std::int64_t n = 1; n <= collection.levelCount(); ++n) {
        const collection::Level& level = *collection.level(n);
        const TitleSource source = !level.title.empty()       ? TitleSource::Key
                                   : !level.titleLine.empty() ? TitleSource::Line
                                                              : TitleSource::None;
        titles.emplace_back(collection::displayTitle(level), source);
    }
    return titles;
}

TEST(TitleLine, EachLevelHasItsTitleKeyOrElseItsTitleLine) {
    using enum TitleSource;
    const std::vector<TitleCase> cases = {
        {"titles.hsb",
         {
             {"erim_hex1", Line},      // after a blank line, the file's comment before it
             {"dws001", Line},         // quoted
             {"jkr001", Line},         // a blank line between it and the level
             {"", None},               // the last text line is a key line (Author:)
             {"", None},               // the remark follows a row, not a blank line
             {"single quoted", Line},  // an empty Title key does not hide it
             {"Keyed", Key},           // a Title key wins over the title line
             {"", None},               // ';' alone names nothing
             {"Level 9: the last one", Line},
         }},
        {"titles_start.hsb", {{"At the start", Line}}},
        // The header's Title is the file's; Author: is no title line.
        {"titles_header_key.hsb", {{"First", Key}}},
        // A row drawn without its leading wall is no title line.
        {"row_outside_before.hsb", {{"", None}}},
        {"clean_hex.hsb", {{"First", Key}, {"second", Line}, {"odd reference row", Line}}},
    };
    for (const TitleCase& c : cases) {
        for (bool checkLevels : {true, false}) {
            TitleSink sink;
            FileCheck check;
            ASSERT_TRUE(check.run(FIXTURES + "/" + c.file, c.file, sink, {checkLevels}));
            EXPECT_EQ(sink.titles, c.titles) << c.file << " " << checkLevels;
        }
        EXPECT_EQ(readerTitles(FIXTURES + "/" + c.file), c.titles) << c.file;
    }
}

}  // namespace
}  // namespace krovane::diagnostics
