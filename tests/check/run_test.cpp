#include "check/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "check/memory_sink.h"
#include "check/oracle_filing.h"
#include "hex_text.h"
#include "test_support.h"

namespace krovane::check {
namespace {

// Runs in `dir`, where "Collections" is found, and gives the working
// directory back afterwards.
class InDirectory {
  public:
    explicit InDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InDirectory() { std::filesystem::current_path(previous_); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

std::string levelText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text + "\n";
}

// A library of random levels spread over library files, and a check file
// that repeats some of them turned and mirrored, repeats itself, and holds
// levels without a player.
void writeLibrary(const testing::TempDir& dir) {
    std::mt19937 rng(12);
    std::vector<std::vector<std::string>> levels;
    for (int i = 0; i < 120; ++i) levels.push_back(testing::randomLevel(rng, 4 + i % 12));
    for (int f = 0; f < 4; ++f) {
        std::string text;
        for (std::size_t i = static_cast<std::size_t>(f); i < levels.size(); i += 5) {
            text += levelText(levels[i]);
        }
        dir.write("Collections/set" + std::to_string(f) + "/levels.hsb", text);
    }
    std::string check;
    for (std::size_t i = 0; i < levels.size(); i += 3) {
        check += levelText(testing::orientText(levels[i], static_cast<int>(i % 6), i % 2 == 0));
        if (i % 9 == 0) check += levelText(levels[i / 2]);
        if (i % 10 == 0) check += "# . #\n\n";
    }
    dir.write("check.hsb", check);
}

std::pair<std::string, std::string> runIn(const testing::TempDir& dir,
                                          const std::vector<std::string>& arguments,
                                          unsigned workers, const LevelFiling& filing) {
    InDirectory here(dir.path());
    testing::MemorySink sink;
    Run run(sink, workers, filing);
    EXPECT_TRUE(run.execute(arguments));
    return {sink.report, sink.messages};
}

// The whole check in memory: the serial run with the oracle filing against
// the fast filing with no, one, two and three workers, with and without -*.
TEST(Run, EveryWorkerCountReportsWhatTheOracleRunReports) {
    testing::TempDir dir;
    writeLibrary(dir);
    const testing::OracleFiling oracle;
    const FastFiling fast;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check.hsb", "missing.hsb"},
          std::vector<std::string>{"-*", "check.hsb", "-0", "Collections"}}) {
        const auto expected = runIn(dir, arguments, 0, oracle);
        // The runs compared find matches in the library files and within
        // the check file, and report the missing path.
        EXPECT_NE(expected.first.find(" from set"), std::string::npos);
        EXPECT_NE(expected.first.find(" ***\n"), std::string::npos);
        for (unsigned workers : {0u, 1u, 2u, 3u}) {
            EXPECT_EQ(runIn(dir, arguments, workers, fast), expected) << workers << " workers";
        }
    }
}

// A sink that fails after a few writes, as a full disk does.
class FailingSink final : public ReportSink {
  public:
    void write(std::string_view) override { ++writes; }
    void message(std::string_view) override { ++writes; }
    bool good() override { return writes < 4; }
    int writes = 0;
};

TEST(Run, AReportThatCannotBeWrittenStopsTheRun) {
    testing::TempDir dir;
    writeLibrary(dir);
    InDirectory here(dir.path());
    const FastFiling fast;
    for (unsigned workers : {0u, 2u}) {
        FailingSink sink;
        krovane::check::Run run(sink, workers, fast);
        EXPECT_FALSE(run.execute({"check.hsb", "check.hsb", "check.hsb"}));
        // It stopped at the first check after the fourth write: a message,
        // or a file's three parts, at most.
        EXPECT_LE(sink.writes, 6) << workers << " workers";
    }
}

}  // namespace
}  // namespace krovane::check
