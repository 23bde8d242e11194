// Reads the levels of a list of files in order, a batch at a time, prepares
// them (each worker with its own canonical workspace) and hands the batches
// back in order. With workers, one thread reads and the workers prepare
// while the caller takes; in serial mode the caller's own thread reads and
// prepares each batch as it takes it. Memory stays bounded whatever the size
// of a file: only a few batches per worker are held.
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
#include "pipeline/prepared_level.h"

namespace krovane::pipeline {

// Levels read and prepared per batch, and the most cells a batch holds
// unless one level alone has more. Fewer handovers between the threads
// outweigh the few megabytes the batches in flight then take.
inline constexpr std::size_t BATCH_LEVELS = 2048;
inline constexpr std::size_t BATCH_CELLS = std::size_t{1} << 22;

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

// Consecutive levels of one file. The last batch of a file carries the
// file's number of levels; a file without levels (or that cannot be read)
// has one empty batch.
struct Batch {
    std::vector<PreparedLevel> levels;
    std::size_t file = 0;  // index into the source's files
    // The file could not be opened: it gives one empty batch, like an empty
    // file, and this says why.
    bool unreadable = false;
    bool lastOfFile = false;
    std::int64_t levelCount = 0;
    bool prepared = false;
};

// Levels whose batches are done with, shared between the thread that hands
// them back and the one that reads: levels are filled again rather than
// allocated one by one. A level whose grid grew large is let go instead, so
// that one huge level does not hold its memory for the rest of the run.
class SpareLevels {
  public:
    static constexpr std::size_t MAX_KEPT_CELLS = 16384;

    // Keeps the levels of a batch that is done with, and its list with its
    // prepared levels.
    void give(Batch& batch);
    // Moves up to `count` spare levels to the back of `into`.
    void take(std::vector<std::unique_ptr<collection::Level>>& into, std::size_t count);
    // A list with room for a batch: one handed back, its prepared levels
    // kept without their levels, or a new one.
    std::vector<PreparedLevel> list();
    // How many levels were taken to be filled again, for tests to see it.
    std::uint64_t taken() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<collection::Level>> levels_;
    std::vector<std::vector<PreparedLevel>> lists_;
    std::uint64_t taken_ = 0;
};

// The levels of files, in file order, a batch at a time.
class LevelSource {
  public:
    LevelSource(std::vector<std::string> files, SpareLevels& spares)
        : files_(std::move(files)), spares_(spares) {}

    // The next batch; false once every file has given its last batch.
    bool next(Batch& batch);

  private:
    std::vector<std::string> files_;
    SpareLevels& spares_;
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

class LevelPipeline {
  public:
    // What is done to each level; on workers it must touch nothing shared
    // that the caller changes meanwhile.
    using Prepare = std::function<void(PreparedLevel&, canonical::CanonicalWorkspace&)>;

    // `workers` threads prepare levels; 0 prepares them on the caller's
    // thread in take().
    LevelPipeline(std::vector<std::string> files, Prepare prepare, unsigned workers);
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
    bool push(Batch batch);
    void read();
    void work();

    SpareLevels spares_;
    LevelSource source_;
    const Prepare prepare_;
    const std::size_t window_;
    // Serial mode's workspace.
    canonical::CanonicalWorkspace workspace_;
    std::deque<Batch> batches_;
    // batches_[0, nextToPrepare_) are taken by workers or prepared.
    std::size_t nextToPrepare_ = 0;
    bool stopping_ = false;
    std::mutex mutex_;
    // Each waiter waits on its own condition: the reader for room in the
    // window, workers for a batch to prepare, the taker for the front batch.
    std::condition_variable roomForBatch_;
    std::condition_variable batchToPrepare_;
    std::condition_variable frontPrepared_;
    std::vector<std::thread> threads_;
};

}  // namespace krovane::pipeline
