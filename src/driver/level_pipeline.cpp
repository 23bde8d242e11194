#include "driver/level_pipeline.h"

#include "collection/collection_parser.h"

namespace krovane {

namespace {

// Batches read ahead of the one being taken, per worker: enough to keep the
// workers busy, few enough to bound the memory held.
constexpr std::size_t BATCHES_AHEAD_PER_WORKER = 4;

}  // namespace

LevelPipeline::LevelPipeline(const std::vector<const std::string*>& files, Prepare prepare,
                             std::size_t workers)
    : files_(files), prepare_(std::move(prepare)), window_(workers * BATCHES_AHEAD_PER_WORKER) {
    threads_.emplace_back([this] { read(); });
    for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

LevelPipeline::~LevelPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    roomForBatch_.notify_all();
    batchToPrepare_.notify_all();
    for (std::thread& t : threads_) t.join();
}

Batch LevelPipeline::take() {
    std::unique_lock lock(mutex_);
    frontPrepared_.wait(lock, [&] { return !batches_.empty() && batches_.front().prepared; });
    Batch batch = std::move(batches_.front());
    batches_.pop_front();
    --nextToPrepare_;
    lock.unlock();
    roomForBatch_.notify_one();
    return batch;
}

// Waits for room in the window, then queues the batch; false when stopping.
bool LevelPipeline::push(Batch batch) {
    std::unique_lock lock(mutex_);
    roomForBatch_.wait(lock, [&] { return stopping_ || batches_.size() < window_; });
    if (stopping_) return false;
    batches_.push_back(std::move(batch));
    lock.unlock();
    batchToPrepare_.notify_one();
    return true;
}

void LevelPipeline::read() {
    std::vector<std::unique_ptr<Level>> levels;
    for (const std::string* path : files_) {
        CollectionReader reader;
        std::int64_t levelCount = 0;
        bool more = reader.open(*path);
        do {
            Batch batch;
            std::size_t cells = 0;
            while (more && batch.levels.size() < BATCH_LEVELS && cells < BATCH_CELLS) {
                more = reader.readLevels(levels, 1) > 0;
                for (std::unique_ptr<Level>& level : levels) {
                    cells += level->cells.size();
                    batch.levels.push_back(
                        PreparedLevel{std::move(level), {}, std::nullopt, {}, false});
                }
                levels.clear();
            }
            levelCount += static_cast<std::int64_t>(batch.levels.size());
            batch.lastOfFile = !more;
            batch.levelCount = levelCount;
            if (!push(std::move(batch))) return;
        } while (more);
    }
}

void LevelPipeline::work() {
    CanonicalWorkspace workspace;
    for (;;) {
        Batch* batch;
        {
            std::unique_lock lock(mutex_);
            batchToPrepare_.wait(lock,
                                 [&] { return stopping_ || nextToPrepare_ < batches_.size(); });
            if (stopping_) return;
            batch = &batches_[nextToPrepare_++];
        }
        // A deque keeps its elements in place while others are added at the
        // back or taken from the front, and this one is taken only once
        // prepared.
        for (PreparedLevel& level : batch->levels) prepare_(level, workspace);
        bool front;
        {
            std::lock_guard lock(mutex_);
            batch->prepared = true;
            front = batch == &batches_.front();
        }
        // Only the front batch can be taken; a batch prepared behind it
        // waits for the front one's worker to wake the taker.
        if (front) frontPrepared_.notify_one();
    }
}

}  // namespace krovane
