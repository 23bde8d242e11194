// Reads the levels of a walk's files in order, a batch at a time, on one
// thread, prepares them on worker threads (each with its own canonical
// workspace) and hands the batches back in order. Memory stays bounded
// whatever the size of a file: only a few batches per worker are held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "canonical/canonical_form.h"
#include "driver/file_matching.h"

namespace krovane {

// Consecutive levels of one file. The last batch of a file carries the
// file's number of levels; a file without levels has one empty batch.
struct Batch {
    std::vector<PreparedLevel> levels;
    bool lastOfFile = false;
    std::int64_t levelCount = 0;
    bool prepared = false;
};

class LevelPipeline {
  public:
    // What a worker does to each level; it must touch nothing shared that
    // the caller changes meanwhile.
    using Prepare = std::function<void(PreparedLevel&, CanonicalWorkspace&)>;

    LevelPipeline(const std::vector<const std::string*>& files, Prepare prepare,
                  std::size_t workers);
    ~LevelPipeline();
    LevelPipeline(const LevelPipeline&) = delete;
    LevelPipeline& operator=(const LevelPipeline&) = delete;

    // The next batch in walk order, once prepared.
    Batch take();

  private:
    bool push(Batch batch);
    void read();
    void work();

    const std::vector<const std::string*>& files_;
    const Prepare prepare_;
    const std::size_t window_;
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

}  // namespace krovane
