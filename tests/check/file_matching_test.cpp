#include "check/file_matching.h"

#include <gtest/gtest.h>

#include "pipeline/level_pipeline.h"
#include "platform/path_syntax.h"
#include "test_support.h"

namespace krovane::check {
namespace {

// A library entry as the matcher handed it on: what outlives the prepared
// level and the matcher (key bytes and name are theirs).
struct HandedEntry {
    std::int64_t levelNumber;
    const std::string* name;
    std::string nameText;
};

// One file through the serial pipeline and the matcher, as a run does it;
// `references`, when given, receives the library entries handed on.
FileReport matchFile(const std::string& path, const MatchSettings& settings,
                     const index::LevelIndex& globalIndex,
                     std::vector<HandedEntry>* references = nullptr) {
    canonical::HexWalk walk;
    LibraryEntries keep;
    if (references != nullptr) {
        keep = [references](const index::IndexEntry& entry) {
            references->push_back(
                {entry.levelNumber, entry.collectionName,
                 entry.collectionName != nullptr ? *entry.collectionName : std::string()});
        };
    }
    FileMatcher matcher(path, settings, std::make_unique<index::FileIndex>(), walk,
                        std::move(keep));
    pipeline::LevelPipeline pipeline(
        {path},
        [&](pipeline::PreparedLevel& level, canonical::CanonicalWorkspace& workspace) {
            prepareLevel(level, settings, globalIndex, workspace);
        },
        0);
    for (;;) {
        const pipeline::Batch batch = pipeline.take();
        for (const pipeline::PreparedLevel& level : batch.levels) matcher.addLevel(level);
        if (batch.lastOfFile) return matcher.finish(batch.levelCount);
    }
}

TEST(FileMatching, AFileGoneOrUnreadableReportsNoLevels) {
    // A file removed after the walk listed it, or a path that is no regular
    // file, is reported like an empty file.
    testing::TempDir dir;
    index::LevelIndex globalIndex;
    for (bool checkPhase : {false, true}) {
        MatchSettings settings{checkPhase, false, true};
        const std::string missing = (dir.path() / "gone.hsb").string();
        std::vector<HandedEntry> entries;
        FileReport report = matchFile(missing, settings, globalIndex, &entries);
        EXPECT_EQ(report.wholeText(), "Reading " + missing + " (0 levels)\n");
        EXPECT_TRUE(entries.empty());
        report = matchFile(dir.path().string(), settings, globalIndex);
        EXPECT_EQ(report.wholeText(), "Reading " + dir.path().string() + " (0 levels)\n");
    }
}

TEST(FileMatching, LibraryFilesShareOneNameAndReportNothingButInvalidLevels) {
    testing::TempDir dir;
    const std::string path = dir.write(
        "Collections/set.hsb", " # # # #\n# @ $ . #\n # # # #\n\n# . #\n\n # #\n# @ #\n # #\n");
    index::LevelIndex globalIndex;
    std::vector<HandedEntry> entries;
    FileReport report = matchFile(path, MatchSettings{false, false, false}, globalIndex, &entries);
    EXPECT_EQ(report.wholeText(),
              "Reading " + path + " (3 levels)\nInvalid level 2 (no person) lines 5 - 5\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].levelNumber, 1);
    EXPECT_EQ(entries[1].levelNumber, 3);
    EXPECT_EQ(entries[0].name, entries[1].name);
    EXPECT_EQ(entries[0].nameText, platform::libraryName(path));
    EXPECT_EQ(entries[1].nameText, platform::libraryName(path));
}

TEST(FileMatching, AReportTooLargeForMemoryComesBackWholeFromItsTemporaryFile) {
    // A check file that repeats itself, matched with the text held in
    // memory and with it spilled after every few lines: the same report.
    testing::TempDir dir;
    std::string levels;
    for (int i = 0; i < 60; ++i) {
        levels += i % 3 == 0 ? " # # # #\n# @ $ . #\n # # # #\n\n" : " # # #\n# @ . #\n # # #\n\n";
    }
    levels += "# . #\n";
    const std::string path = dir.write("check.hsb", levels);
    index::LevelIndex globalIndex;
    MatchSettings inMemory{true, false, true};
    MatchSettings spilled = inMemory;
    spilled.spillBytes = 100;
    const FileReport whole = matchFile(path, inMemory, globalIndex);
    const FileReport parts = matchFile(path, spilled, globalIndex);
    EXPECT_LT(parts.text.size(), whole.text.size());
    EXPECT_EQ(parts.wholeText(), whole.wholeText());
    EXPECT_NE(whole.wholeText().find("Invalid level 61 (no person)"), std::string::npos);
}

}  // namespace
}  // namespace krovane::check
