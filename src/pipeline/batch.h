// The unit the level pipeline hands over: consecutive levels of one file,
// and the spare levels and lists that batches done with leave behind.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "collection/level.h"
#include "pipeline/prepared_level.h"

namespace krovane::pipeline {

// Levels read and prepared per batch, and the most cells a batch holds
// unless one level alone has more. Fewer handovers between the threads
// outweigh the few megabytes the batches in flight then take.
inline constexpr std::size_t BATCH_LEVELS = 2048;
inline constexpr std::size_t BATCH_CELLS = std::size_t{1} << 22;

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
// them back and those that read: levels are filled again rather than
// allocated one by one. A level whose grid grew large is let go instead, so
// that one huge level does not hold its memory for the rest of the run.
// Handing a batch back only keeps its list: the threads that read take the
// levels out of the lists as they need them, so that the taking thread,
// which all the others wait for, does nothing per level.
class SpareLevels {
  public:
    static constexpr std::size_t MAX_KEPT_CELLS = 16384;

    // Keeps the list of a batch that is done with, its prepared levels
    // still holding their levels.
    void give(Batch& batch);
    // Moves up to `count` spare levels to the back of `into`.
    void take(std::vector<std::unique_ptr<collection::Level>>& into, std::size_t count);
    // A list with room for a batch: one handed back, its prepared levels
    // kept without their levels, or a new one.
    std::vector<PreparedLevel> list();
    // How many levels were taken to be filled again, for tests to see it.
    std::uint64_t taken() const;

  private:
    // Takes the levels out of a list handed back, into levels_, and keeps
    // the list; with the lock held, which it lets go meanwhile.
    void release(std::vector<PreparedLevel> list, std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<collection::Level>> levels_;
    // Lists handed back whose prepared levels still hold their levels, and
    // lists without them.
    std::vector<std::vector<PreparedLevel>> returned_;
    std::vector<std::vector<PreparedLevel>> lists_;
    std::uint64_t taken_ = 0;
};

}  // namespace krovane::pipeline
