// The module's C++ side, natively: the names it refuses, the folder a run
// lays out and leaves, and the review's verdicts it hands the page (the
// Node test holds its reports to krovane-inspect's, byte for byte).
#include "web/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_support.h"
#include "web/file_tree.h"

namespace krovane {
namespace {

// Opens in binary so that Windows does not turn line ends into others: the bytes handed to a run
// must be those on disk. A file that cannot be opened reads as an empty string, not as an error.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The examples as a page hands them over: the library folder's files under
// their paths in it, and the submission's files by name.
web::RunInput examplesInput() {
    const std::filesystem::path examples = KROVANE_EXAMPLES_DIR;
    web::RunInput input;
    for (const char* name : {"Collections/classic/starter.hsb", "Collections/extra/tricky.hsb"}) {
        input.library.push_back({name, readBytes(examples / name)});
    }
    // The order counts: the review test expects the levels of new-levels.hsb first and then those
    // of variants.hsb, and picks one out by its index.
    for (const char* name : {"new-levels.hsb", "variants.hsb"}) {
        input.submission.push_back({name, readBytes(examples / name)});
    }
    return input;
}

TEST(WebFileTree, RefusesNamesThatLeaveTheFolderOrAreNoNames) {
    struct Case {
        const char* name;
        bool refused;
    };
    // Refused are the empty name, an absolute path, and any path with an empty, "." or ".." part,
    // or a backslash. A folder in the name is fine, and so are bytes beyond ASCII, here a UTF-8 e
    // with an acute accent.
    const Case cases[] = {
        {"a.hsb", false},
        {"Collections/classic/a.hsb", false},
        {"", true},
        {"/etc/a.hsb", true},
        {"a//b.hsb", true},
        {"a/", true},
        {"./a.hsb", true},
        {"a/../../b.hsb", true},
        {"..", true},
        {"a\\b.hsb", true},
        {"caf\xc3\xa9.hsb", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!web::nameProblem(c.name).empty(), c.refused) << c.name;
    }
    // Stands outside the table because a `const char*` ends at the first zero byte: the name would
    // arrive as plain "a". The explicit length of 3 keeps the zero and the b.
    EXPECT_FALSE(web::nameProblem(std::string("a\0b", 3)).empty());
}

TEST(WebFileTree, LaysTheFilesOutThereAndLeavesNothing) {
    testing::TempDir dir;
    // Taken before the tree exists, since laying the files out moves the process into the run's
    // folder.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder = dir.path() / "run";
    {
        // The inner block ends the tree's life before the last two checks: its destructor has to
        // go back to the old working directory and remove the folder.
        web::FileTree tree(folder.string());
        web::RunInput input;
        input.library = {
            {"Zeta/b.hsb", "b"}, {"Alpha/x/a.hsb", "a"}, {"Zeta/c.hsb", "c"}, {"loose.hsb", "l"}};
        input.submission = {{"new.hsb", "n"}, {"old.hsb", "o"}};
        ASSERT_EQ(tree.lay(input), "");
        // The temporary directory may be reached through a symbolic link, while the system reports
        // the resolved path, so the expected side is resolved too.
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));
        // A folder is listed once by its top name, however many files it holds: Zeta/b.hsb and
        // Zeta/c.hsb give one "Zeta". The result does not follow the input, where Zeta came first.
        EXPECT_EQ(tree.libraryPaths(), (std::vector<std::string>{"Alpha", "Zeta", "loose.hsb"}));
        EXPECT_EQ(tree.submissionPaths(), (std::vector<std::string>{"new.hsb", "old.hsb"}));
        // Relative paths, which open only because the working directory is now the run's folder.
        EXPECT_EQ(readBytes("Alpha/x/a.hsb"), "a");
        EXPECT_EQ(readBytes("old.hsb"), "o");
    }
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(WebFileTree, RefusesNamesThatCollide) {
    struct Case {
        std::vector<web::InputFile> library;
        std::vector<web::InputFile> submission;
        const char* problem;
    };
    // The same file on both sides, a file named like the other side's folder, and a file named
    // like a folder within the library alone.
    const Case cases[] = {
        {{{"a/b.hsb", ""}}, {{"a/b.hsb", ""}}, "a/b.hsb is given twice"},
        {{{"a/b.hsb", ""}}, {{"a", ""}}, "a is given both as a file and as a folder"},
        {{{"a/b/c.hsb", ""}, {"a/b", ""}}, {}, "a/b is given both as a file and as a folder"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        web::FileTree tree((dir.path() / "run").string());
        EXPECT_EQ(tree.lay({c.library, c.submission}), c.problem);
        // Checked while the tree is still alive, so it is the refusal that leaves no folder
        // behind, not the destructor's clearing up.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "run"));
    }
}

TEST(WebRun, TheReviewGivesEachSubmittedLevelItsVerdict) {
    testing::TempDir dir;
    web::RunOptions options;
    options.mode = "review";
    const web::RunResult result =
        web::runMode(examplesInput(), options, (dir.path() / "run").string());
    // Not every level is new: the review's status 1.
    ASSERT_EQ(result.status, 1) << result.messages;
    // Level by level, as the examples' titles say: copies of the library's
    // (or of an earlier level of their file), variants, a new puzzle, and one
    // without a player.
    const std::pair<const char*, const char*> expected[] = {
        {"new-levels.hsb 1", "copy"},    {"new-levels.hsb 2", "copy"},
        {"new-levels.hsb 3", "copy"},    {"new-levels.hsb 4", "variant"},
        {"new-levels.hsb 5", "new"},     {"new-levels.hsb 6", "copy"},
        {"new-levels.hsb 7", "invalid"}, {"variants.hsb 1", "variant"},
        {"variants.hsb 2", "variant"},   {"variants.hsb 3", "variant"},
        {"variants.hsb 4", "variant"},   {"variants.hsb 5", "variant"},
    };
    // Fatal on a mismatch, because the loop indexes `expected` by the result's length: 7 levels
    // and 5 make 12.
    ASSERT_EQ(result.levels.size(), std::size(expected));
    for (std::size_t i = 0; i < result.levels.size(); ++i) {
        const web::SubmittedLevel& level = result.levels[i];
        EXPECT_EQ(level.file + " " + std::to_string(level.level), expected[i].first);
        EXPECT_EQ(review::verdictName(level.verdict), expected[i].second) << expected[i].first;
    }
    // Index 5 counts from zero across both files, which makes it level 6 of new-levels.hsb, a
    // copy.
    EXPECT_EQ(result.levels[5].title, "Foxtrot again, turned and mirrored");
    // The three writers were fed: the text's summary line, the JSON's, the page.
    EXPECT_NE(result.text.find("12 levels: 4 copies, 6 variants, 1 new, 1 invalid"),
              std::string::npos)
        << result.text;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the JSON begins that way.
    EXPECT_EQ(result.json.rfind("{\n  \"summary\"", 0), 0u);
    EXPECT_NE(result.page.find("<nav id=\"contents\""), std::string::npos);
}

TEST(WebRun, TheNearSearchGivesNoVerdicts) {
    testing::TempDir dir;
    web::RunOptions options;
    options.mode = "similar";
    const web::RunResult result =
        web::runMode(examplesInput(), options, (dir.path() / "run").string());
    ASSERT_EQ(result.status, 0) << result.messages;
    EXPECT_NE(result.text.find("5 pairs"), std::string::npos);
    EXPECT_EQ(result.page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_TRUE(result.levels.empty());
}

// Finding duplicates is no failure here: the status stays 0, where the review of the same files
// gives 1.
TEST(WebRun, GroupsGiveNoVerdicts) {
    testing::TempDir dir;
    web::RunOptions options;
    options.mode = "groups";
    const web::RunResult result =
        web::runMode(examplesInput(), options, (dir.path() / "run").string());
    EXPECT_EQ(result.status, 0) << result.messages;
    EXPECT_NE(result.text.find("4 groups, 8 levels in groups"), std::string::npos) << result.text;
    EXPECT_TRUE(result.levels.empty());
}

TEST(WebRun, RefusesWhatKrovaneInspectRefuses) {
    struct Case {
        const char* mode;
        std::int32_t distance;
        const char* message;
    };
    // 17 and -1 lie just outside the range on either side. The message names the option that
    // belongs to the mode, --similar or --within. The last case has a distance within the range,
    // so only its mode can be at fault.
    const Case cases[] = {
        {"similar", 17, "krovane-inspect: --similar needs a distance from 0 to 16\n"},
        {"similar", -1, "krovane-inspect: --similar needs a distance from 0 to 16\n"},
        {"review", 17, "krovane-inspect: --within needs a distance from 0 to 16\n"},
        {"review!", 4, "krovane-inspect: no mode review!\n"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        web::RunOptions options;
        options.mode = c.mode;
        options.distance = c.distance;
        const web::RunResult result =
            web::runMode(examplesInput(), options, (dir.path() / "run").string());
        EXPECT_EQ(result.status, 2) << c.mode;
        EXPECT_EQ(result.messages, c.message);
        EXPECT_TRUE(result.text.empty());
    }
}

}  // namespace
}  // namespace krovane
