#include "driver/file_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "driver/file_matching.h"
#include "driver/report.h"

namespace krovane {

namespace {

// How many files may be matched ahead of the one being reported, per worker:
// enough to keep the workers busy, few enough to bound the memory held.
constexpr std::size_t FILES_AHEAD_PER_WORKER = 4;

// Hands the reports of one file to the run: its text to the report, its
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

// Files matched on `workers` threads, taken in order and handed back in order.
class ParallelMatcher {
  public:
    ParallelMatcher(const std::vector<const std::string*>& files, const MatchSettings& settings,
                    const LevelIndex& globalIndex, std::size_t workers)
        : files_(files),
          settings_(settings),
          globalIndex_(globalIndex),
          reports_(files.size()),
          done_(files.size(), 0),
          window_(workers * FILES_AHEAD_PER_WORKER) {
        for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }

    ~ParallelMatcher() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ahead_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // The report of file i, once matched; files must be taken in order.
    FileReport take(std::size_t i) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return done_[i] != 0; });
        FileReport report = std::move(reports_[i]);
        taken_ = i + 1;
        lock.unlock();
        ahead_.notify_all();
        return report;
    }

  private:
    void work() {
        CanonicalWorkspace workspace;
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(mutex_);
                ahead_.wait(lock, [&] {
                    return stopping_ || next_ >= files_.size() || next_ < taken_ + window_;
                });
                if (stopping_ || next_ >= files_.size()) return;
                i = next_++;
            }
            FileReport report = matchFile(*files_[i], settings_, globalIndex_, workspace);
            {
                std::lock_guard lock(mutex_);
                reports_[i] = std::move(report);
                done_[i] = 1;
            }
            finished_.notify_all();
        }
    }

    const std::vector<const std::string*>& files_;
    const MatchSettings settings_;
    const LevelIndex& globalIndex_;
    std::vector<FileReport> reports_;
    std::vector<char> done_;
    const std::size_t window_;
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable ahead_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
};

}  // namespace

void processWalk(const std::vector<WalkEvent>& events, RunState& state) {
    const MatchSettings settings{state.checkPhase, state.showAllMatches, state.showUniqueLevels};
    std::vector<const std::string*> files;
    for (const WalkEvent& event : events) {
        if (event.kind == WalkEvent::Kind::File) files.push_back(&event.text);
    }
    const std::size_t workers =
        std::min<std::size_t>({state.workerThreads, files.size(), std::size_t{16}});

    if (workers <= 1) {
        CanonicalWorkspace workspace;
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
    ParallelMatcher matcher(files, settings, state.globalIndex, workers);
    std::size_t next = 0;
    for (const WalkEvent& event : events) {
        if (event.kind == WalkEvent::Kind::Message) {
            writeMessage(event.text);
        } else {
            FileReport report = matcher.take(next++);
            deliver(report, state);
        }
    }
}

}  // namespace krovane
