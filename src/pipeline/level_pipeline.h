// Reads the levels of a list of files in order, a batch at a time, prepares
// them (each worker with its own canonical workspace) and hands the batches
// back in order. With workers, the workers both read and prepare: files are
// read in pieces, several at once (piece_reading.h), joined in order into
// the batches a single reader would have made, and prepared, while the
// caller takes them. In serial mode the caller's own thread reads each file
// whole and prepares each batch as it takes it. Memory stays bounded
// whatever the size of a file: only a few batches and pieces per worker are
// held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "canonical/canonical_form.h"
#include "collection/collection_parser.h"
#include "pipeline/batch.h"
#include "pipeline/piece_reading.h"
#include "pipeline/prepared_level.h"

namespace krovane::pipeline {

// The most threads that prepare levels; more only add contention.
inline constexpr unsigned MAX_WORKERS = 16;

// Worker threads for this process: one per processor it may use (its
// affinity and CPU quota), at most MAX_WORKERS, and none on a single one,
// where the taking thread does everything; or the number KROVANE_THREADS
// holds in the environment (0 to MAX_WORKERS, 0 for the taking thread
// alone), which both programs honour. The only place either is read.
unsigned workerCount();

// The same for `cpus` processors and the text of KROVANE_THREADS (null when
// it is unset); a value that is not a whole number is ignored.
unsigned workerCountFor(unsigned cpus, const char* requested);

// The levels of files, in file order, a batch at a time, each file read
// whole by the caller's thread: the serial mode, and what reading in
// pieces must give.
class LevelSource {
  public:
    // `plans` as ReadOptions hold them.
    LevelSource(std::vector<std::string> files, SpareLevels& spares,
                std::vector<const FilePlan*> plans = {})
        : files_(std::move(files)), plans_(std::move(plans)), spares_(spares) {}

    // The next batch; false once every file has given its last batch.
    bool next(Batch& batch);
    const ReadStatistics& statistics() const { return statistics_; }

  private:
    // Opens the next file, or starts on its plan.
    void openFile();
    // Appends the file's next level to read_; false at its end.
    bool readLevel();

    std::vector<std::string> files_;
    std::vector<const FilePlan*> plans_;
    SpareLevels& spares_;
    ReadStatistics statistics_;
    // The file's plan and its next level, when it has one, and the file
    // its levels are fetched from.
    const FilePlan* plan_ = nullptr;
    std::size_t planned_ = 0;
    std::int64_t plannedLastLine_ = 0;
    collection::LevelDefaults plannedDefaults_;
    std::optional<platform::RegularFile> planFile_;
    // Spare levels taken for the batches to come.
    std::vector<std::unique_ptr<collection::Level>> ready_;
    std::size_t file_ = 0;
    bool opened_ = false;
    bool more_ = false;
    std::int64_t levelCount_ = 0;
    // A fresh reader per file; none between files.
    std::optional<collection::CollectionReader> reader_;
    std::vector<std::unique_ptr<collection::Level>> read_;
};

// How a pipeline reads: with workers, the size of its pieces (tests cut
// files small); and where to hand back how it read, once it ends.
struct ReadOptions {
    std::uint64_t pieceBytes = PIECE_BYTES;
    ReadStatistics* statistics = nullptr;
    // Each file's plan by file index, when a first reading made one
    // (file_plan.h): its levels are handed out from it, and only those to
    // fetch are read. A null one, or none, reads the file. The plans are
    // read while the pipeline reads.
    std::vector<const FilePlan*> plans;
    // Levels a piece of a planned file covers.
    std::size_t planPieceLevels = PLAN_PIECE_LEVELS;

    const FilePlan* planFor(std::size_t file) const {
        return file < plans.size() ? plans[file] : nullptr;
    }
};

class LevelPipeline {
  public:
    // What is done to each level; on workers it must touch nothing shared
    // that the caller changes meanwhile.
    using Prepare = std::function<void(PreparedLevel&, canonical::CanonicalWorkspace&)>;

    // `workers` threads read and prepare levels; 0 reads and prepares them
    // on the caller's thread in take().
    LevelPipeline(std::vector<std::string> files, Prepare prepare, unsigned workers,
                  ReadOptions options = {});
    ~LevelPipeline();
    LevelPipeline(const LevelPipeline&) = delete;
    LevelPipeline& operator=(const LevelPipeline&) = delete;

    // The next batch in file order, prepared. Only as many calls as there
    // are batches: one or more per file.
    Batch take();

    // Hands back a batch taken and done with: its levels are read into
    // again. Nothing may read them afterwards.
    void giveBack(Batch& batch) { spares_.give(batch); }
    std::uint64_t levelsReused() const { return spares_.taken(); }

  private:
    // A piece being read, or read and waiting for those before it.
    struct PieceSlot {
        bool read = false;
        PieceOutput output;
    };

    // A worker's loop: it prepares a batch when there is one, or else reads
    // the next piece.
    void work();
    // Whether a worker may start reading the next piece: no file is being
    // opened, and the pieces and batches in flight leave room.
    bool mayRead() const;
    // Prepares the batch and marks it prepared.
    void prepareBatch(PendingBatch& batch, canonical::CanonicalWorkspace& workspace,
                      std::unique_lock<std::mutex>& lock);
    // Reads the next piece, opening its file first when it is the file's
    // first, then joins what is ready.
    void readNextPiece(PieceReader& reader, std::unique_lock<std::mutex>& lock);
    // The next piece of the file opened last, and the cursor past it.
    FilePiece takeLaterPiece();
    // Joins the pieces read, in order, into batches: one thread at a time.
    void assemble(std::unique_lock<std::mutex>& lock);

    const std::vector<std::string> files_;
    SpareLevels spares_;
    // Serial mode's reader and workspace.
    LevelSource source_;
    canonical::CanonicalWorkspace workspace_;
    const Prepare prepare_;
    const ReadOptions options_;
    const std::size_t window_;
    const std::size_t maxPieces_;
    BatchAssembler assembler_;

    std::mutex mutex_;
    std::deque<PendingBatch> batches_;
    // batches_[0, nextToPrepare_) are taken by workers or prepared.
    std::size_t nextToPrepare_ = 0;
    // Pieces taken and not yet joined, in file order.
    std::deque<PieceSlot> pieces_;
    // The next piece to read, and the file it is of once opened.
    std::size_t nextFile_ = 0;
    std::uint64_t nextPiece_ = 0;
    FileStart opened_;
    bool opening_ = false;
    bool assembling_ = false;
    bool stopping_ = false;
    // Workers wait for a batch to prepare or a piece to read, the taker for
    // the front batch.
    std::condition_variable workToDo_;
    std::condition_variable frontPrepared_;
    std::vector<std::thread> threads_;
};

}  // namespace krovane::pipeline
