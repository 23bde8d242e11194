/*
 * Recycles level buffers between threads, all its state behind one mutex. give() only parks a
 * finished batch's list; a later list() or take() has release() split it into loose levels for
 * take() and an emptied list for list().
 */
#include "pipeline/batch.h"

#include <algorithm>

#include "support/memory.h"

namespace krovane::pipeline {

void SpareLevels::give(Batch& batch) {
    if (batch.levels.capacity() == 0) return;
    std::lock_guard lock(mutex_);
    returned_.push_back(std::move(batch.levels));
    batch.levels.clear();
}

// The caller has already moved `list` out of returned_, so no other thread can reach it while the
// lock is open. Others may change the shared lists meanwhile, so callers must test them again
// afterwards.
void SpareLevels::release(std::vector<PreparedLevel> list, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::vector<std::unique_ptr<collection::Level>> released;
    released.reserve(list.size());
    constexpr std::size_t AHEAD = support::PREFETCH_AHEAD;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Prepared on another thread, most often.
        if (i + AHEAD < list.size()) support::prefetchForWriting(&list[i + AHEAD].level());
        std::unique_ptr<collection::Level> level = list[i].releaseLevel();
        // An oversized level is freed here, at the end of the iteration, while the lock is open.
        if (level && level->cells.capacity() <= MAX_KEPT_CELLS)
            released.push_back(std::move(level));
    }
    lock.lock();
    // The prepared levels stay in their list, without their levels: they
    // take the next ones with their buffers, key bytes included, as they are.
    for (std::unique_ptr<collection::Level>& level : released) levels_.push_back(std::move(level));
    lists_.push_back(std::move(list));
}

std::vector<PreparedLevel> SpareLevels::list() {
    std::vector<PreparedLevel> spare;
    {
        std::unique_lock lock(mutex_);
        if (lists_.empty() && !returned_.empty()) {
            std::vector<PreparedLevel> list = std::move(returned_.back());
            returned_.pop_back();
            release(std::move(list), lock);
        }
        // Another thread may have taken the list just released, so this can still find none, and
        // `spare` then starts empty.
        if (!lists_.empty()) {
            spare = std::move(lists_.back());
            lists_.pop_back();
        }
    }
    spare.reserve(BATCH_LEVELS);
    return spare;
}

void SpareLevels::take(std::vector<std::unique_ptr<collection::Level>>& into, std::size_t count) {
    std::unique_lock lock(mutex_);
    while (levels_.size() < count && !returned_.empty()) {
        std::vector<PreparedLevel> list = std::move(returned_.back());
        returned_.pop_back();
        release(std::move(list), lock);
    }
    // May be less than `count`. With 10 spare and 3 wanted, indexes 7 to 9 move out and 7 stay.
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

}  // namespace krovane::pipeline
