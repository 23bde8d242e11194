#include "check/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "canonical/canonical_form.h"
#include "check/memory_sink.h"
#include "check/oracle_filing.h"
#include "hex_text.h"
#include "support/hashing.h"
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

// A run's report, messages and what its library phase did.
struct PlannedRun {
    std::string report;
    std::string messages;
    FormStatistics forms;
};

PlannedRun runPlanned(const testing::TempDir& dir, const std::vector<std::string>& arguments,
                      unsigned workers, FormPlan plan) {
    InDirectory here(dir.path());
    testing::MemorySink sink;
    const FastFiling fast;
    Run run(sink, workers, fast, std::move(plan));
    EXPECT_TRUE(run.execute(arguments));
    return {sink.report, sink.messages, run.formStatistics()};
}

// Invariants to pick library levels by: a weak one that puts every layout
// in one of three classes, so that the canonical forms must tell apart
// most of the levels it lets through, and an exact one, the canonical
// key's hash, which lets through just the levels of a checked layout.
canonical::LayoutInvariant weakInvariant(const collection::Level& level, canonical::HexWalk& walk) {
    return canonical::LayoutInvariantMaker(walk).of(level) % 3;
}
canonical::LayoutInvariant exactInvariant(const collection::Level& level, canonical::HexWalk&) {
    const std::optional<canonical::CanonicalForm> form = canonical::computeCanonicalForm(level);
    if (!form) return canonical::NO_AREA_INVARIANT;
    const std::int32_t size[3] = {form->keyLength, form->canonicalWidth, form->canonicalHeight};
    const std::uint64_t hash =
        support::hashBytes(reinterpret_cast<const unsigned char*>(size), sizeof size);
    return support::hashBytes(form->keyBytes.get(), static_cast<std::size_t>(form->keyLength),
                              hash);
}

// Reading the checked files first and forming only the levels that share
// an invariant with a level they could match reports exactly what forming
// every level reports: with the real invariant, with the weak one (whose
// collisions the canonical forms settle) and with the exact one, for
// several argument lists and worker counts.
TEST(Run, FormingOnlyLevelsThatMayMatchReportsTheSame) {
    testing::TempDir dir;
    writeLibrary(dir);
    dir.write("other.hsb", levelText({"# # #", " # @ #", "# # #"}));
    // New levels, one of them twice and one turned: matches within the
    // file only, and levels that match nothing.
    std::mt19937 rng(77);
    std::string fresh;
    for (int i = 0; i < 12; ++i) fresh += levelText(testing::randomLevel(rng, 5 + i));
    const std::vector<std::string> again = testing::randomLevel(rng, 9);
    fresh += levelText(again) + levelText(testing::orientText(again, 2, true));
    dir.write("fresh.hsb", fresh);
    const FormPlan every{FormPlan::Choice::Every, {}};
    // Which library levels some checked level matches.
    enum class Matched { Some, All, None };
    struct Case {
        std::vector<std::string> arguments;
        Matched matched;
    } cases[] = {
        {{"check.hsb", "missing.hsb", "fresh.hsb"}, Matched::Some},
        {{"-*", "check.hsb", "fresh.hsb", "-0", "Collections", "other.hsb"}, Matched::All},
        {{}, Matched::None},
    };
    for (const Case& c : cases) {
        const PlannedRun expected = runPlanned(dir, c.arguments, 0, every);
        EXPECT_FALSE(expected.forms.checkedReadFirst);
        EXPECT_EQ(expected.forms.libraryLeftOut, 0u);
        EXPECT_EQ(expected.forms.checkedLeftOut, 0u);
        std::uint64_t indexedBy[4] = {};
        // The last: the real invariant, the checked files read again whole.
        const canonical::InvariantFunction invariants[4] = {{}, weakInvariant, exactInvariant, {}};
        for (int i = 0; i < 4; ++i) {
            for (unsigned workers : {0u, 2u}) {
                const PlannedRun run =
                    runPlanned(dir, c.arguments, workers,
                               {FormPlan::Choice::WhereShared, invariants[i], /*fromPlans=*/i < 3});
                const std::string what = std::to_string(i) + " with " + std::to_string(workers);
                EXPECT_EQ(run.report, expected.report) << what;
                EXPECT_EQ(run.messages, expected.messages) << what;
                EXPECT_TRUE(run.forms.checkedReadFirst) << what;
                EXPECT_EQ(run.forms.libraryIndexed + run.forms.libraryLeftOut,
                          expected.forms.libraryIndexed)
                    << what;
                indexedBy[i] = run.forms.libraryIndexed;
                // The new levels that match nothing were never formed.
                if ((i == 0 || i == 3) && !c.arguments.empty()) {
                    EXPECT_GT(run.forms.checkedLeftOut, 0u) << what;
                }
                // Read once, those levels came from their plans, unbuilt.
                EXPECT_EQ(run.forms.checkedUnbuilt, i < 3 ? run.forms.checkedLeftOut : 0u) << what;
            }
        }
        // The real invariant lets through what the exact one does and
        // perhaps a few more; the weak one lets through many more, whose
        // canonical forms then settled the collisions.
        EXPECT_LE(indexedBy[2], indexedBy[0]);
        EXPECT_LE(indexedBy[0], indexedBy[1]);
        const std::uint64_t collisionsSettled = indexedBy[1] - indexedBy[2];
        switch (c.matched) {
            case Matched::Some:
                EXPECT_LT(indexedBy[0], expected.forms.libraryIndexed);
                EXPECT_GT(collisionsSettled, 0u);
                break;
            case Matched::All:
                EXPECT_EQ(indexedBy[2], expected.forms.libraryIndexed);
                break;
            case Matched::None:
                EXPECT_EQ(indexedBy[1], 0u);
                break;
        }
        std::cout << "library levels indexed: " << indexedBy[0] << " of "
                  << expected.forms.libraryIndexed
                  << "; collisions settled with the weak invariant: " << collisionsSettled << "\n";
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
