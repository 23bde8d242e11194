#include "pipeline/level_pipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_parser.h"
#include "collection/line_reader.h"
#include "pipeline/random_collection.h"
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
