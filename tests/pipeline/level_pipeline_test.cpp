#include "pipeline/level_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_parser.h"
#include "collection/line_reader.h"
#include "pipeline/invariant_census.h"
#include "test_support.h"

namespace krovane::pipeline {
namespace {

// What a pipeline handed back: per batch, its file, whether it ended the
// file and the count so far, and per level its number and what the worker
// wrote.
struct Taken {
    std::vector<std::string> batches;
    std::vector<std::string> levels;
    bool operator==(const Taken&) const = default;
};

// Everything a level read carries, so that a level filled again after its
// batch was handed back shows anything left over from before.
std::string fingerprint(const PreparedLevel& prepared) {
    const collection::Level& l = prepared.level();
    return std::to_string(l.levelNumber) + ":" + prepared.text + " " + l.title + "/" + l.author +
           "/" + l.titleLine + " " + std::to_string(l.firstLine) + "-" +
           std::to_string(l.lastLine) + " " + std::to_string(l.width) + "x" +
           std::to_string(l.height) + " @" + std::to_string(l.playerCell) +
           (l.mouse ? "" : " no mouse") + (l.tooLarge ? " too large" : "") + " " +
           std::to_string(l.cells.size()) + (prepared.entry() != nullptr ? " entry" : "") +
           (prepared.hasForm() ? " form" : "") + (prepared.printed ? " printed" : "") + " region " +
           std::to_string(prepared.playerRegion) + " cells " +
           std::to_string(std::hash<std::string_view>()(
               std::string_view(reinterpret_cast<const char*>(l.cells.data()), l.cells.size())));
}

// Pieces of `bytes`, and where the statistics go.
ReadOptions readIn(std::uint64_t bytes, ReadStatistics& statistics) {
    ReadOptions options;
    options.pieceBytes = bytes;
    options.statistics = &statistics;
    return options;
}

// Plans handed out in pieces of `pieceLevels`.
ReadOptions plannedIn(std::size_t pieceLevels, std::vector<const FilePlan*> plans) {
    ReadOptions options;
    options.planPieceLevels = pieceLevels;
    options.plans = std::move(plans);
    return options;
}

Taken takeAll(const std::vector<std::string>& files, unsigned workers, bool giveBack = false,
              ReadOptions options = {}) {
    LevelPipeline pipeline(
        files,
        [](PreparedLevel& level, canonical::CanonicalWorkspace& workspace) {
            if (level.invalid()) return;
            level.prepare(workspace, false);
            level.text = std::to_string(level.form().keyLength);
            level.printed = level.level().levelNumber % 3 == 0;
            level.playerRegion = static_cast<std::int32_t>(level.level().levelNumber % 5);
        },
        workers, options);
    Taken taken;
    for (std::size_t f = 0; f < files.size();) {
        Batch batch = pipeline.take();
        EXPECT_TRUE(batch.prepared);
        taken.batches.push_back(std::to_string(batch.file) + (batch.lastOfFile ? " last " : " ") +
                                std::to_string(batch.levelCount) +
                                (batch.unreadable ? " unreadable" : ""));
        for (const PreparedLevel& level : batch.levels) taken.levels.push_back(fingerprint(level));
        if (batch.lastOfFile) ++f;
        if (giveBack) pipeline.giveBack(batch);
    }
    // Without workers each batch is read after the one before was handed
    // back, so levels are surely reused; a reader thread may read every
    // batch of small files before the first comes back.
    if (giveBack && workers == 0) {
        EXPECT_GT(pipeline.levelsReused(), BATCH_LEVELS);
    }
    return taken;
}

// Files of every shape: more levels than one batch holds, none, one that
// cannot be read, and levels without a player. The serial mode and one,
// two and three workers hand back the same batches and levels, prepared.
TEST(LevelPipeline, EveryWorkerCountGivesTheSameBatchesInOrder) {
    testing::TempDir dir;
    std::string many;
    for (std::size_t i = 0; i < BATCH_LEVELS + 5; ++i) {
        many += i % 2 == 0 ? " # # #\n# @ $ #\n # # #\n\n" : "# . #\n\n";
    }
    const std::vector<std::string> files = {
        dir.write("many.hsb", many),
        dir.write("empty.hsb", ""),
        (dir.path() / "missing.hsb").string(),
        dir.write("one.hsb", " # # # #\n# @ $ . #\n # # # #\n"),
    };
    const Taken serial = takeAll(files, 0);
    ASSERT_EQ(serial.batches, (std::vector<std::string>{"0 2048", "0 last 2053", "1 last 0",
                                                        "2 last 0 unreadable", "3 last 1"}));
    ASSERT_EQ(serial.levels.size(), BATCH_LEVELS + 6);
    EXPECT_EQ(serial.levels[0].substr(0, 4), "1:1 ");
    EXPECT_EQ(serial.levels[1].substr(0, 3), "2: ");  // no player: not prepared
    for (unsigned workers : {1u, 2u, 3u}) {
        EXPECT_EQ(takeAll(files, workers), serial) << workers << " workers";
    }
}

// Batches handed back are read into again: a level filled anew keeps
// nothing of the one it held before (title, author, mouse, size, player,
// too large), whether the levels it now holds are larger or smaller.
TEST(LevelPipeline, LevelsHandedBackAreFilledAfresh) {
    testing::TempDir dir;
    std::string mixed = "Author: Somebody\nMouse: off\n\n";
    for (std::size_t i = 0; i < 3 * BATCH_LEVELS; ++i) {
        if (i % 3 == 0) mixed += "Title: level " + std::to_string(i) + "\n";
        mixed += i % 2 == 0 ? " # # # # #\n# @ $ .   #\n # # # # #\n\n" : "# . #\n\n";
    }
    std::string tall;
    for (int i = 0; i < 4097; ++i) tall += "# @ #\n";
    std::string plain;
    for (std::size_t i = 0; i < 3 * BATCH_LEVELS; ++i) {
        plain += i % 1000 == 999 ? tall + "\n" : "# @ #\n\n";
    }
    const std::vector<std::string> files = {dir.write("mixed.hsb", mixed),
                                            dir.write("plain.hsb", plain)};
    const Taken kept = takeAll(files, 0);
    for (unsigned workers : {0u, 2u}) {
        EXPECT_EQ(takeAll(files, workers, true), kept) << workers << " workers";
    }
}

// A batch handed back keeps its prepared levels, and each lends its key
// buffer to the form of the level it takes next: the batch after it holds
// its keys in the same buffers, allocating none.
TEST(LevelPipeline, PreparedLevelsLendTheirKeyBuffersToTheNextBatch) {
    testing::TempDir dir;
    std::string levels;
    for (std::size_t i = 0; i < 2 * BATCH_LEVELS; ++i) {
        levels += i % 2 == 0 ? " # # # #\n# @ $ . #\n # # # #\n\n" : " # # #\n# @ . #\n # # #\n\n";
    }
    LevelPipeline pipeline(
        {dir.write("levels.hsb", levels)},
        [](PreparedLevel& level, canonical::CanonicalWorkspace& ws) { level.prepare(ws, false); },
        0);
    std::vector<const std::uint8_t*> keys;
    Batch first = pipeline.take();
    ASSERT_EQ(first.levels.size(), BATCH_LEVELS);
    for (const PreparedLevel& level : first.levels) keys.push_back(level.form().keyBytes.get());
    pipeline.giveBack(first);
    Batch second = pipeline.take();
    ASSERT_EQ(second.levels.size(), BATCH_LEVELS);
    for (std::size_t i = 0; i < BATCH_LEVELS; ++i) {
        ASSERT_EQ(second.levels[i].form().keyBytes.get(), keys[i]) << i;
        ASSERT_EQ(second.levels[i].entry()->form.keyBytes, keys[i]) << i;
        EXPECT_EQ(second.levels[i].level().levelNumber,
                  static_cast<std::int64_t>(BATCH_LEVELS + i + 1));
    }
}

// A random collection file: levels of every shape among key lines (some of
// them indented), comments, blank and blank-looking lines, with LF, CR LF
// and lone CR line ends, now and then (when `longLines`) a level too large
// to build or a line too long to keep, and the last line with or without
// its end.
std::string randomCollection(std::mt19937& rng, bool longLines) {
    const auto chance = [&rng](unsigned percent) { return rng() % 100 < percent; };
    const auto pick = [&rng](const auto& choices) { return choices[rng() % std::size(choices)]; };
    static const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r"};
    static const char* const keyLines[] = {
        "Title: T",        "Author: A",    "Mouse: off", "MOUSE: ON", "  title : indented",
        "\tAuthor:tabbed", "Mouse: maybe", "Date: 2001", "Title:",    "author: a:b"};
    static const std::string_view otherLines[] = {
        "", "", "", "   ", "\t", "comment", "x # y", std::string_view("nul\0here", 8), "  text"};
    static const char cells[] = {' ', ' ', ' ', '#', '#', '$', '.', '*', '+', '@'};
    std::string text;
    if (chance(50)) text += "Title: Set\nAuthor: Someone\nMouse: off\n\n";
    const unsigned items = static_cast<unsigned>(rng() % 40);
    for (unsigned item = 0; item < items; ++item) {
        const unsigned kind = static_cast<unsigned>(rng() % 10);
        if (kind < 5) {
            const unsigned rows = 1 + static_cast<unsigned>(rng() % 6);
            for (unsigned r = 0; r < rows; ++r) {
                text += chance(20) ? "\t" : std::string(rng() % 4, ' ');
                text += '#';
                for (unsigned c = static_cast<unsigned>(rng() % 12); c > 0; --c)
                    text += pick(cells);
                text += pick(ends);
            }
        } else if (kind < 7) {
            text += std::string(pick(keyLines)) + std::to_string(item) + pick(ends);
        } else if (kind < 9 || !longLines || !chance(30)) {
            text += pick(otherLines);
            text += pick(ends);
        } else if (chance(50)) {
            text += "# " + std::string(collection::MAX_ROW_LENGTH, ' ') + "#" + pick(ends);
        } else {
            text += std::string(collection::LineReader::MAX_LINE_LENGTH + 5, '#') + pick(ends);
        }
    }
    if (!text.empty() && chance(30)) text.pop_back();
    return text;
}

// The oracle for reading in pieces is the single reader: random files read
// with pieces of every size from one byte up, cut anywhere (inside CR LF
// pairs, rows, key lines and long levels), on one to four workers, give the
// very batches and levels (line and level numbers, titles, authors, mouse,
// cells) that the serial mode reads whole. The same file twice, an empty
// one and one that cannot be read stand among them. Both ways are seen to
// run: the serial mode reads every file whole and no pieces, the workers
// read none whole, cut, skip pieces inside a level, join key lines across
// cuts and pair a file's last levels.
TEST(LevelPipeline, FilesReadInPiecesGiveTheBatchesOfTheSingleReader) {
    testing::TempDir dir;
    ReadStatistics seen;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        static const std::uint64_t pieceBytes[] = {1, 2, 3, 7, 16, 50, 100, 300, 1000, 70000};
        const std::uint64_t bytes = pieceBytes[seed % std::size(pieceBytes)];
        const unsigned workers = 1 + seed % 4;
        std::mt19937 rng(seed);
        std::vector<std::string> files;
        for (int f = 0; f < 4; ++f) {
            // Pieces of a few bytes in long lines would only take long.
            files.push_back(dir.write(std::to_string(seed) + "-" + std::to_string(f) + ".hsb",
                                      randomCollection(rng, bytes >= 50)));
        }
        files.push_back(files[1]);
        files.push_back(dir.write("empty.hsb", ""));
        files.push_back((dir.path() / "missing.hsb").string());
        ReadStatistics serialStatistics;
        const Taken serial = takeAll(files, 0, false, readIn(PIECE_BYTES, serialStatistics));
        EXPECT_EQ(serialStatistics.filesReadWhole, files.size());
        EXPECT_EQ(serialStatistics.pieces, 0u);
        ReadStatistics statistics;
        EXPECT_EQ(takeAll(files, workers, seed % 2 == 0, readIn(bytes, statistics)), serial)
            << "seed " << seed << ", pieces of " << bytes << " bytes, " << workers << " workers";
        EXPECT_EQ(statistics.filesReadWhole, 0u);
        EXPECT_GE(statistics.pieces, files.size());
        seen.laterPieces += statistics.laterPieces;
        seen.emptyPieces += statistics.emptyPieces;
        seen.keyLinesJoined += statistics.keyLinesJoined;
        seen.pairedEnds += statistics.pairedEnds;
    }
    EXPECT_GT(seen.laterPieces, 0u);
    EXPECT_GT(seen.emptyPieces, 0u);
    EXPECT_GT(seen.keyLinesJoined, 0u);
    EXPECT_GT(seen.pairedEnds, 0u);
}

// Where the single reader cuts its batches around a file's end: one level
// short of a batch, a full batch and one level more, the file ending on a
// level's rows (its last two levels then handed out together, with or
// without a line end) or on a key line; and a file whose first level lies
// past its first pieces, whose key lines before it every level takes. Read
// in pieces, the batches are the same.
TEST(LevelPipeline, PiecesKeepTheBatchesAtAFilesEnd) {
    testing::TempDir dir;
    struct Case {
        std::size_t levels;
        const char* ending;
    };
    const Case cases[] = {{BATCH_LEVELS - 1, "\n"}, {BATCH_LEVELS, "\n"},
                          {BATCH_LEVELS + 1, ""},   {BATCH_LEVELS + 1, "\n"},
                          {BATCH_LEVELS, "key"},    {BATCH_LEVELS + 1, "key"}};
    std::vector<std::string> files;
    for (const Case& c : cases) {
        std::string text = "Author: Far\n";
        for (std::size_t i = 0; i < c.levels; ++i) {
            if (i > 0) text += "Title: t" + std::to_string(i) + "\n";
            text += i % 2 == 0 ? "# @ #" : " # # #\n# @ $ #";
            if (i + 1 < c.levels) text += "\n";
        }
        text += std::string_view(c.ending) == "key" ? "\nTitle: last\n" : c.ending;
        files.push_back(dir.write(std::to_string(files.size()) + ".hsb", text));
    }
    files.push_back(dir.write("late.hsb", "Mouse: off\n" + std::string(5000, '\n') +
                                              "Author: Late\n\n# @ #\n\n# @ $ . #\nMouse: on\n"));
    const Taken serial = takeAll(files, 0);
    EXPECT_EQ(serial.batches,
              (std::vector<std::string>{"0 last 2047", "1 2048", "1 last 2048", "2 2049",
                                        "2 last 2049", "3 2049", "3 last 2049", "4 2048",
                                        "4 last 2048", "5 2048", "5 last 2049", "6 last 2"}));
    // Both levels of the last file take its author; the first its mouse.
    ASSERT_NE(serial.levels[serial.levels.size() - 2].find("/Late/ 5004-5004 "), std::string::npos);
    ASSERT_NE(serial.levels.back().find("/Late/ 5006-5006"), std::string::npos);
    ASSERT_NE(serial.levels[serial.levels.size() - 2].find("no mouse"), std::string::npos);
    ASSERT_EQ(serial.levels.back().find("no mouse"), std::string::npos);
    for (std::uint64_t bytes : {std::uint64_t{5}, std::uint64_t{999}}) {
        ReadStatistics statistics;
        EXPECT_EQ(takeAll(files, 3, true, readIn(bytes, statistics)), serial) << bytes;
        EXPECT_GT(statistics.pairedEnds, 0u);
    }
}

TEST(LevelPipeline, AnUnfinishedPipelineStopsCleanly) {
    // The caller may stop taking at any time, as a run does when its report
    // cannot be written; the threads must end without waiting for it.
    testing::TempDir dir;
    std::string many;
    for (int i = 0; i < 20000; ++i) many += " # # #\n# @ $ #\n # # #\n\n";
    const std::vector<std::string> files(3, dir.write("many.hsb", many));
    LevelPipeline pipeline(
        files,
        [](PreparedLevel& level, canonical::CanonicalWorkspace& ws) { level.prepare(ws, false); },
        2);
    EXPECT_EQ(pipeline.take().levels.size(), BATCH_LEVELS);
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
TEST(LevelPipeline, PlannedFilesGiveTheLevelsOfAWholeReading) {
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

TEST(LevelPipeline, AFileChangedAfterItsPlanGivesThePlannedLevels) {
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

namespace krovane::pipeline {
namespace {

// One worker per usable processor up to the cap, none on one processor;
// KROVANE_THREADS overrides both ways, and a value that is not a whole
// number is ignored rather than read as zero.
TEST(WorkerCount, FollowsTheProcessorsOrKrovaneThreads) {
    struct Case {
        unsigned cpus;
        const char* requested;
        unsigned workers;
    };
    const Case cases[] = {
        {1, nullptr, 0},
        {2, nullptr, 2},
        {15, nullptr, 15},
        {64, nullptr, MAX_WORKERS},
        {15, "2", 2},
        {2, "8", 8},
        {1, "3", 3},
        {8, "0", 0},
        {8, "", 8},
        {8, "two", 8},
        {8, "2x", 8},
        {8, "-1", 8},
        {8, "99999999999", MAX_WORKERS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(workerCountFor(c.cpus, c.requested), c.workers)
            << c.cpus << " cpus, KROVANE_THREADS=" << (c.requested ? c.requested : "(unset)");
    }
}

}  // namespace
}  // namespace krovane::pipeline
