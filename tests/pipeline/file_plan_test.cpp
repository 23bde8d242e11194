// Files handed out from their plans, against the same files read whole.
#include "pipeline/file_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pipeline/invariant_census.h"
#include "pipeline/level_pipeline.h"
#include "pipeline/random_collection.h"
#include "test_support.h"

namespace krovane::pipeline {
namespace {

// Plans handed out in pieces of `pieceLevels`.
ReadOptions plannedIn(std::size_t pieceLevels, std::vector<const FilePlan*> plans) {
    ReadOptions options;
    options.planPieceLevels = pieceLevels;
    options.plans = std::move(plans);
    return options;
}

// What a level handed out from a plan must carry: everything, when it was
// fetched; its number, lines and kind otherwise.
std::string plannedFingerprint(const collection::Level& l, bool fetched) {
    const std::string numbers = std::to_string(l.levelNumber) + " " + std::to_string(l.firstLine) +
                                "-" + std::to_string(l.lastLine);
    if (l.tooLarge) return numbers + " too large";
    if (l.playerCell < 0 && !l.unbuilt) return numbers + " no player";
    if (!fetched) return numbers + (l.unbuilt ? " unbuilt" : " built");
    return numbers + " " + l.title + "/" + l.author + "/" + l.titleLine +
           (l.mouse ? "" : " no mouse") + " " + std::to_string(l.width) + "x" +
           std::to_string(l.height) + " @" + std::to_string(l.playerCell) + " " +
           std::string(reinterpret_cast<const char*>(l.cells.data()), l.cells.size());
}

// A weak invariant: three classes of valid levels, by their player's cell.
canonical::LayoutInvariant playerClass(const collection::Level& level, canonical::HexWalk&) {
    return static_cast<canonical::LayoutInvariant>(level.playerCell % 3);
}

// Every level of `files` as `options` read them, per file, and how many
// came out unbuilt.
std::vector<std::vector<std::string>> plannedLevels(const std::vector<std::string>& files,
                                                    unsigned workers, const ReadOptions& options,
                                                    const std::vector<std::vector<bool>>& fetched,
                                                    std::uint64_t& unbuilt) {
    LevelPipeline pipeline(
        files, [](PreparedLevel&, canonical::CanonicalWorkspace&) {}, workers, options);
    std::vector<std::vector<std::string>> levels(files.size());
    for (std::size_t f = 0; f < files.size();) {
        Batch batch = pipeline.take();
        for (const PreparedLevel& prepared : batch.levels) {
            const collection::Level& level = prepared.level();
            const auto index = static_cast<std::size_t>(level.levelNumber - 1);
            const bool fetch = f < fetched.size() && index < fetched[f].size() && fetched[f][index];
            levels[f].push_back(plannedFingerprint(level, fetch));
            unbuilt += level.unbuilt ? 1 : 0;
        }
        if (batch.lastOfFile) {
            EXPECT_EQ(batch.levelCount, static_cast<std::int64_t>(levels[f].size()));
            ++f;
        }
    }
    return levels;
}

// The oracle for planned reading is the whole file read again: random
// files (every shape of level, key line and line end, levels too large,
// lines too long) are read once for a census with a weak invariant, and
// their plans then handed out, in pieces of one level up, on no worker to
// three: the levels whose class is wanted come out fetched with everything
// a whole reading gives them (title line, Title key, author, mouse, cells),
// the other valid ones unbuilt, the invalid ones as they were, all with
// their numbers and lines. A file changed or removed after its census
// still gives its planned levels, those no longer found unbuilt.
TEST(FilePlan, PlannedFilesGiveTheLevelsOfAWholeReading) {
    testing::TempDir dir;
    const pipeline::InvariantSet wanted = InvariantSet::of({0});
    std::uint64_t fetchedSeen = 0;
    std::uint64_t unbuiltSeen = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        static const std::size_t pieceLevels[] = {1, 2, 3, 7, PLAN_PIECE_LEVELS};
        const unsigned workers = seed % 4;
        std::mt19937 rng(seed);
        std::vector<std::string> files;
        for (int f = 0; f < 3; ++f) {
            files.push_back(
                dir.write("plan-" + std::to_string(seed) + "-" + std::to_string(f) + ".hsb",
                          randomCollection(rng, seed % 3 == 0)));
        }
        files.push_back(dir.write("plan-empty.hsb", ""));
        files.push_back((dir.path() / "missing.hsb").string());
        ReadOptions whole;
        std::uint64_t none = 0;
        InvariantCensus census(files, workers, playerClass);
        ReadOptions planned = plannedIn(pieceLevels[seed % std::size(pieceLevels)], {});
        // Reserved: the options point at the plans.
        std::vector<std::optional<FilePlan>> plans;
        plans.reserve(files.size());
        std::vector<std::vector<bool>> fetched(files.size());
        for (std::size_t f = 0; f < files.size(); ++f) {
            plans.push_back(census.takePlan(f, wanted));
            planned.plans.push_back(plans.back() ? &*plans.back() : nullptr);
            for (std::size_t i = 0; plans.back() && i < plans.back()->size(); ++i) {
                fetched[f].push_back((*plans.back())[i].fetch);
                fetchedSeen += (*plans.back())[i].fetch ? 1 : 0;
            }
        }
        EXPECT_FALSE(plans.back()) << "the missing file has no plan";
        std::vector<std::vector<std::string>> expected =
            plannedLevels(files, 0, whole, fetched, none);
        // A level the whole reading gives is unbuilt from a plan unless fetched.
        for (std::size_t f = 0; f < files.size(); ++f) {
            for (std::size_t i = 0; i < expected[f].size(); ++i) {
                if (i < fetched[f].size() && !fetched[f][i] && expected[f][i].ends_with(" built")) {
                    expected[f][i].replace(expected[f][i].size() - 6, 6, " unbuilt");
                }
            }
        }
        std::uint64_t unbuilt = 0;
        EXPECT_EQ(plannedLevels(files, workers, planned, fetched, unbuilt), expected)
            << "seed " << seed << ", " << workers << " workers";
        unbuiltSeen += unbuilt;
    }
    EXPECT_GT(fetchedSeen, 0u);
    EXPECT_GT(unbuiltSeen, 0u);
}

TEST(FilePlan, AFileChangedAfterItsPlanGivesThePlannedLevels) {
    testing::TempDir dir;
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "Title: " + std::to_string(i) + "\n # # #\n# @ $ #\n # # #\n";
    const std::vector<std::string> files = {dir.write("a.hsb", text), dir.write("b.hsb", text)};
    InvariantCensus census(files, 0, playerClass);
    std::vector<FilePlan> plans;
    for (std::size_t f = 0; f < files.size(); ++f) {
        plans.push_back(*census.takePlan(f, InvariantSet::of({0, 1, 2})));
    }
    dir.write("a.hsb", text.substr(0, text.size() / 3) + "\n\n# @ #\n");
    std::filesystem::remove(files[1]);
    for (unsigned workers : {0u, 2u}) {
        const ReadOptions options = plannedIn(7, {&plans[0], &plans[1]});
        std::uint64_t unbuilt = 0;
        const auto levels = plannedLevels(files, workers, options, {}, unbuilt);
        EXPECT_EQ(levels[0].size(), 50u);
        EXPECT_EQ(levels[1].size(), 50u);
        EXPECT_EQ(levels[1][49], "50 198-200 unbuilt");
        EXPECT_GE(unbuilt, 50u + 30u) << workers;
    }
}

// A level whose lines or bytes lie too far from the level before for the
// plan's 32-bit gaps makes its file's plan of no use: it is read again whole.
TEST(FilePlan, GapsBeyondThirtyTwoBitsMakeThePlanOfNoUse) {
    struct Case {
        std::int64_t firstLine;
        std::int64_t lastLine;
        std::uint64_t firstByte;
        bool usable;
    };
    const Case cases[] = {
        {10, 12, 100, true},
        {std::int64_t{1} << 33, (std::int64_t{1} << 33) + 2, 100, false},
        {10, std::int64_t{1} << 33, 100, false},
        {10, 12, std::uint64_t{1} << 33, false},
    };
    for (const Case& c : cases) {
        FilePlan plan;
        plan.add({0, 20, 1, 3, PlannedLevel::Kind::Valid}, 0);
        plan.add(
            {c.firstByte, c.firstByte + 10, c.firstLine, c.lastLine, PlannedLevel::Kind::Valid}, 0);
        EXPECT_EQ(plan.usable(), c.usable)
            << c.firstLine << "-" << c.lastLine << " @" << c.firstByte;
        EXPECT_EQ(plan.size(), c.usable ? 2u : 0u);
    }
}

}  // namespace
}  // namespace krovane::pipeline
