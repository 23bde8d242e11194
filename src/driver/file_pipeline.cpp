#include "driver/file_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "collection/collection_parser.h"
#include "driver/file_matching.h"
#include "driver/report.h"

namespace krovane {

namespace {

// Batches read ahead of the one being reported, per worker: enough to keep
// the workers busy, few enough to bound the memory held.
constexpr std::size_t BATCHES_AHEAD_PER_WORKER = 4;

// Hands the report of one file to the run: its text to the report, its
// reference entries to the reference index.
void deliver(FileReport& report, RunState& state) {
    writeReport(report.text);
    for (auto& entry : report.referenceEntries) {
        if (state.deferReferenceOrder) {
            state.globalIndex.appendPending(std::move(entry));
        } else {
            state.globalIndex.insertEntry(std::move(entry));
        }
    }
    checkReport();
}

// Consecutive levels of one file. The last batch of a file carries the
// file's number of levels; a file without levels has one empty batch.
struct Batch {
    std::vector<PreparedLevel> levels;
    bool lastOfFile = false;
    std::int64_t levelCount = 0;
    bool prepared = false;
};

// The batches of a walk's files, in order: one thread reads them, the
// workers prepare them, the caller takes them in order.
class LevelPipeline {
  public:
    LevelPipeline(const std::vector<const std::string*>& files, const MatchSettings& settings,
                  const LevelIndex& globalIndex, std::size_t workers)
        : files_(files),
          settings_(settings),
          globalIndex_(globalIndex),
          window_(workers * BATCHES_AHEAD_PER_WORKER) {
        threads_.emplace_back([this] { read(); });
        for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }

    ~LevelPipeline() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // The next batch in walk order, once prepared.
    Batch take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !batches_.empty() && batches_.front().prepared; });
        Batch batch = std::move(batches_.front());
        batches_.pop_front();
        --nextToPrepare_;
        lock.unlock();
        changed_.notify_all();
        return batch;
    }

  private:
    // Waits for room in the window, then queues the batch; false when stopping.
    bool push(Batch batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || batches_.size() < window_; });
        if (stopping_) return false;
        batches_.push_back(std::move(batch));
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    void read() {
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
                        batch.levels.push_back(PreparedLevel{std::move(level), nullptr, {}, false});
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

    void work() {
        CanonicalWorkspace workspace;
        for (;;) {
            Batch* batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || nextToPrepare_ < batches_.size(); });
                if (stopping_) return;
                batch = &batches_[nextToPrepare_++];
            }
            // A deque keeps its elements in place while others are added at
            // the back or taken from the front, and this one is taken only
            // once prepared.
            for (PreparedLevel& level : batch->levels) {
                prepareLevel(level, settings_, globalIndex_, workspace);
            }
            {
                std::lock_guard lock(mutex_);
                batch->prepared = true;
            }
            changed_.notify_all();
        }
    }

    const std::vector<const std::string*>& files_;
    const MatchSettings settings_;
    const LevelIndex& globalIndex_;
    const std::size_t window_;
    std::deque<Batch> batches_;
    // batches_[0, nextToPrepare_) are taken by workers or prepared.
    std::size_t nextToPrepare_ = 0;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};

}  // namespace

void processWalk(const std::vector<WalkEvent>& events, RunState& state) {
    const MatchSettings settings{state.checkPhase, state.showAllMatches, state.showUniqueLevels,
                                 state.sortedFileIndex};
    std::vector<const std::string*> files;
    for (const WalkEvent& event : events) {
        if (event.kind == WalkEvent::Kind::File) files.push_back(&event.text);
    }
    const std::size_t workers = std::min<std::size_t>(state.workerThreads, 16);
    CanonicalWorkspace workspace;

    if (workers <= 1 || files.empty()) {
        for (const WalkEvent& event : events) {
            if (event.kind == WalkEvent::Kind::Message) {
                writeMessage(event.text);
            } else {
                FileReport report = matchFile(event.text, settings, state.globalIndex, workspace);
                deliver(report, state);
            }
        }
        return;
    }

    // The reference index is only read while workers run: in the check phase
    // it is complete, and in the reference phase entries enter it here, on
    // this thread, while the workers never look at it.
    LevelPipeline pipeline(files, settings, state.globalIndex, workers);
    for (const WalkEvent& event : events) {
        if (event.kind == WalkEvent::Kind::Message) {
            writeMessage(event.text);
            continue;
        }
        FileMatcher matcher(event.text, settings);
        for (;;) {
            Batch batch = pipeline.take();
            for (PreparedLevel& level : batch.levels) matcher.addLevel(level, workspace);
            if (batch.lastOfFile) {
                FileReport report = matcher.finish(batch.levelCount);
                deliver(report, state);
                break;
            }
        }
    }
}

}  // namespace krovane
