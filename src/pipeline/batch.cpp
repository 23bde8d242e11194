#include "pipeline/batch.h"

#include <algorithm>

namespace krovane::pipeline {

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

}  // namespace krovane::pipeline
