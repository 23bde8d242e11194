// Files read in pieces on several threads, and the pieces joined, in order,
// into the very batches that one thread reading the files whole would have
// made: the same levels in the same batches, with the same line and level
// numbers, the same key lines and title lines.
//
// A file longer than a piece is cut into pieces of about PIECE_BYTES where
// a level's rows end (collection::CollectionReader says where), so that no
// level spans two pieces. Each piece is read as a file of
// its own, numbering its lines and levels from 1; the first piece of a file
// reads ahead to the file's first level, whose key lines before it every
// level takes. Joining then adds to each level the lines and levels of the
// pieces before it, gives the key lines that a piece met before its first
// level to the last level before them, and cuts batches where the single
// reader would have: at BATCH_LEVELS levels or BATCH_CELLS cells, the last
// two levels of a file that ends on a level row coming together as that
// reader hands them out. Joining only moves pointers and adds counts: the
// renumbering is left to the worker that prepares the batch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/collection_parser.h"
#include "pipeline/batch.h"
#include "pipeline/file_plan.h"
#include "platform/regular_file.h"

namespace krovane::pipeline {

// Bytes a piece of a file covers; a file no longer is read whole by one
// thread. Large enough that a piece costs little beyond its levels, small
// enough that a file of a few megabytes keeps several threads reading.
inline constexpr std::uint64_t PIECE_BYTES = std::uint64_t{1} << 19;

// How the levels were read, for tests to see that files were read whole
// or cut and joined again.
struct ReadStatistics {
    // Files the serial mode read whole, and pieces the workers read, the
    // first piece of every file included.
    std::uint64_t filesReadWhole = 0;
    std::uint64_t pieces = 0;
    // Pieces after a cut that held lines, and those in which no line could
    // start one (inside a long level).
    std::uint64_t laterPieces = 0;
    std::uint64_t emptyPieces = 0;
    // Pieces whose key lines before their first level went to a level of
    // an earlier piece.
    std::uint64_t keyLinesJoined = 0;
    // Files that ended on a level row after another level, whose last two
    // levels came together.
    std::uint64_t pairedEnds = 0;
};

// A file opened for reading in pieces: its pieces and what its key lines
// before its first level give each level. No file when it cannot be opened.
struct FileStart {
    std::shared_ptr<const platform::RegularFile> file;
    // The file's plan, when a first reading made one: its levels are then
    // handed out from it, PLAN_PIECE_LEVELS a piece, and only those to
    // fetch are read (the pipeline's options hold the plan).
    const FilePlan* plan = nullptr;
    std::size_t planPieceLevels = PLAN_PIECE_LEVELS;
    std::uint64_t pieces = 1;
    collection::LevelDefaults defaults;
};

// One piece of a file to read: [begin, end) as CollectionReader takes it.
struct FilePiece {
    std::size_t file = 0;  // index into the pipeline's files
    std::uint64_t index = 0;
    FileStart start;
    std::uint64_t begin = 0;
    std::uint64_t end = UINT64_MAX;
    bool last() const { return index + 1 == start.pieces; }
};

// What reading a piece gave, numbered from 1 within the piece.
struct PieceOutput {
    std::size_t file = 0;
    std::uint64_t index = 0;
    bool lastOfFile = true;
    bool unreadable = false;
    // No line could start the piece.
    bool empty = false;
    std::vector<std::unique_ptr<collection::Level>> levels;
    // Each level's cells, so that joining need not look at the levels.
    std::vector<std::size_t> cells;
    std::int64_t lines = 0;
    std::string keyLinesBefore;
    bool endedInsideLevel = false;
};

// Reads pieces on one thread (a worker's own), its buffers kept from piece
// to piece.
class PieceReader {
  public:
    explicit PieceReader(SpareLevels& spares) : spares_(spares) {}

    // Opens a file and starts its first piece, which readPiece must read
    // next, with the pieces of `pieceBytes` it is cut into.
    // With a plan, the file is cut into pieces of `planPieceLevels` levels
    // instead.
    FileStart startFile(const std::string& path, std::uint64_t pieceBytes,
                        const FilePlan* plan = nullptr,
                        std::size_t planPieceLevels = PLAN_PIECE_LEVELS);
    // Reads a piece: a file's first right after its startFile, or a later
    // one.
    PieceOutput readPiece(const FilePiece& piece);

  private:
    // A piece of a planned file: its levels numbered, and their lines
    // counted, from the piece's start.
    void readPlannedPiece(const FilePiece& piece, PieceOutput& output);

    SpareLevels& spares_;
    collection::CollectionReader reader_;
};

// A batch on its way: the levels read and how to renumber them, placed in
// the batch's prepared levels by the worker that prepares it.
struct PendingBatch {
    // From level `from` on, to the end or the next renumbering.
    struct Renumbering {
        std::size_t from = 0;
        std::int64_t lines = 0;
        std::int64_t levels = 0;
    };
    Batch batch;
    std::vector<std::unique_ptr<collection::Level>> read;
    std::vector<Renumbering> renumbering;

    // Numbers the levels read as in their file and moves them into the
    // batch's prepared levels (a list from `spares` when it has none).
    void placeLevels(SpareLevels& spares);
};

// Joins the pieces of the files, taken in order, into batches.
class BatchAssembler {
  public:
    // Adds the next piece; the batches it completes go to the back of `out`.
    void add(PieceOutput& piece, std::vector<PendingBatch>& out);
    const ReadStatistics& statistics() const { return statistics_; }

  private:
    // A level with what its piece adds to its numbers.
    struct Arrival {
        std::unique_ptr<collection::Level> level;
        std::size_t cells = 0;
        std::int64_t lines = 0;
        std::int64_t levels = 0;
    };

    // A file's first piece: a fresh count, and a fresh batch.
    void startFile(const PieceOutput& piece);
    // The key lines before a piece's first level go to the level held.
    void joinKeyLines(const PieceOutput& piece);
    // A level arrives: the one held before it is final and goes to the
    // batch, and this one is held while key lines may follow it; or both
    // go, when this one ends the file inside its rows.
    void arrive(Arrival arrival, bool endsInsideLevel, std::vector<PendingBatch>& out);
    // Adds final levels to the batch, after closing it when it is full.
    void deliver(Arrival* arrivals, std::size_t count, std::vector<PendingBatch>& out);
    // The held level goes, and the file's last batch (an empty one after a
    // full one).
    void finishFile(std::vector<PendingBatch>& out);
    bool full() const;
    void closeBatch(bool lastOfFile, std::vector<PendingBatch>& out);

    ReadStatistics statistics_;
    std::size_t file_ = 0;
    bool unreadable_ = false;
    std::int64_t lines_ = 0;       // lines of the file's pieces joined so far
    std::int64_t levels_ = 0;      // levels of those pieces
    std::int64_t levelCount_ = 0;  // levels delivered to batches
    std::optional<Arrival> held_;
    PendingBatch batch_;
    std::size_t cells_ = 0;
};

}  // namespace krovane::pipeline
