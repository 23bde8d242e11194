#include "pipeline/level_pipeline.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cpu_budget.h"
#include "platform/thread_scheduling.h"

namespace krovane::pipeline {

namespace {

// Batches read ahead of the one being taken, per worker: enough to keep the
// workers busy, few enough to bound the memory held.
constexpr std::size_t BATCHES_AHEAD_PER_WORKER = 4;

}  // namespace

unsigned workerCountFor(unsigned cpus, const char* requested) {
    if (requested != nullptr && *requested != '\0') {
        unsigned value = 0;
        const char* c = requested;
        for (; *c >= '0' && *c <= '9'; ++c) {
            value = std::min(value * 10 + static_cast<unsigned>(*c - '0'), 1000u);
        }
        if (*c == '\0') return std::min(value, MAX_WORKERS);
    }
    return cpus <= 1 ? 0 : std::min(cpus, MAX_WORKERS);
}

unsigned workerCount() {
    return workerCountFor(platform::usableCpus(), std::getenv("KROVANE_THREADS"));
}

void SpareLevels::give(Batch& batch) {
    std::lock_guard lock(mutex_);
    for (PreparedLevel& prepared : batch.levels) {
        std::unique_ptr<collection::Level> level = prepared.releaseLevel();
        if (level && level->cells.capacity() <= MAX_KEPT_CELLS) levels_.push_back(std::move(level));
    }
    // The prepared levels stay in their list, without their levels: they
    // take the next ones with their buffers, key bytes included, as they are.
    if (batch.levels.capacity() != 0) lists_.push_back(std::move(batch.levels));
    batch.levels.clear();
}

std::vector<PreparedLevel> SpareLevels::list() {
    std::vector<PreparedLevel> spare;
    {
        std::lock_guard lock(mutex_);
        if (!lists_.empty()) {
            spare = std::move(lists_.back());
            lists_.pop_back();
        }
    }
    spare.reserve(BATCH_LEVELS);
    return spare;
}

void SpareLevels::take(std::vector<std::unique_ptr<collection::Level>>& into, std::size_t count) {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(count, levels_.size());
    for (std::size_t i = levels_.size() - n; i < levels_.size(); ++i) {
        into.push_back(std::move(levels_[i]));
    }
    levels_.resize(levels_.size() - n);
    taken_ += n;
}

std::uint64_t SpareLevels::taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

bool LevelSource::next(Batch& batch) {
    if (file_ >= files_.size()) return false;
    if (!reader_) {
        reader_.emplace();
        opened_ = reader_->open(files_[file_]);
        more_ = opened_;
        levelCount_ = 0;
        reader_->spares.swap(ready_);
    }
    // Spares for a whole batch, taken under one lock.
    std::vector<std::unique_ptr<collection::Level>>& spares = reader_->spares;
    if (spares.size() < BATCH_LEVELS) spares_.take(spares, BATCH_LEVELS - spares.size());
    // A list a batch handed back: one buffer for a batch's levels rather
    // than one grown level by level, and its prepared levels filled again.
    if (batch.levels.capacity() == 0) batch.levels = spares_.list();
    batch.file = file_;
    batch.unreadable = !opened_;
    batch.prepared = false;
    std::size_t cells = 0;
    std::size_t filled = 0;
    while (more_ && filled < BATCH_LEVELS && cells < BATCH_CELLS) {
        more_ = reader_->readLevels(read_, 1) > 0;
        for (std::unique_ptr<collection::Level>& level : read_) {
            cells += level->cells.size();
            if (filled < batch.levels.size()) {
                batch.levels[filled].reuse(std::move(level));
            } else {
                batch.levels.emplace_back(std::move(level));
            }
            ++filled;
        }
        read_.clear();
    }
    batch.levels.erase(batch.levels.begin() + static_cast<std::ptrdiff_t>(filled),
                       batch.levels.end());
    levelCount_ += static_cast<std::int64_t>(batch.levels.size());
    batch.lastOfFile = !more_;
    batch.levelCount = levelCount_;
    if (!more_) {
        ready_.swap(reader_->spares);
        reader_.reset();
        ++file_;
    }
    return true;
}

LevelPipeline::LevelPipeline(std::vector<std::string> files, Prepare prepare, unsigned workers)
    : source_(std::move(files), spares_),
      prepare_(std::move(prepare)),
      window_(std::size_t{workers} * BATCHES_AHEAD_PER_WORKER) {
    if (workers == 0) return;
    threads_.emplace_back([this] { read(); });
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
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
    if (threads_.empty()) {
        Batch batch;
        if (source_.next(batch)) {
            for (PreparedLevel& level : batch.levels) prepare_(level, workspace_);
            batch.prepared = true;
        }
        return batch;
    }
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
    for (Batch batch; source_.next(batch); batch = Batch()) {
        if (!push(std::move(batch))) return;
    }
}

void LevelPipeline::work() {
    platform::scheduleAsBatchWork();
    canonical::CanonicalWorkspace workspace;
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

}  // namespace krovane::pipeline
