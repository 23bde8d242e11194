#include "driver/player_equivalence.h"

#include <algorithm>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"

namespace krovane {

namespace {

struct CanonicalCell {
    std::int32_t row;
    std::int32_t column;
};

CanonicalCell canonicalCell(const IndexEntry& entry) {
    return {entry.canonicalPlayerCell / entry.canonicalWidth,
            entry.canonicalPlayerCell % entry.canonicalWidth};
}

// The level's canonical grid inside a frame of CELL_BLOCKED: two rows on top
// (an even shift keeps every row's parity, so every cell keeps its
// neighbours), one below and one column on each side, so that the walk never
// leaves the grid. Null when the level has no canonical form.
std::unique_ptr<Level> framedCanonicalLevel(const Level& level) {
    std::unique_ptr<Level> trial = copyLevel(level);
    std::vector<CellCode> canonical;
    computeCanonicalForm(*trial, &canonical);
    const std::int32_t W = trial->canonicalWidth;
    const std::int32_t H = trial->canonicalHeight;
    if (W <= 0 || canonical.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H)) {
        return nullptr;
    }
    const std::int32_t framedWidth = W + 2;
    trial->width = framedWidth;
    trial->height = H + 3;
    trial->cells.assign(static_cast<std::size_t>(framedWidth) * static_cast<std::size_t>(H + 3),
                        CELL_BLOCKED);
    for (std::int32_t r = 0; r < H; ++r) {
        std::copy_n(canonical.begin() + static_cast<std::ptrdiff_t>(r) * W, W,
                    trial->cells.begin() + static_cast<std::ptrdiff_t>(r + 2) * framedWidth + 1);
    }
    return trial;
}

std::int32_t framedIndex(const IndexEntry& entry, std::int32_t framedWidth) {
    CanonicalCell cell = canonicalCell(entry);
    return (cell.row + 2) * framedWidth + cell.column + 1;
}

bool fitsCanonicalGrid(const IndexEntry& entry, const Level& framed) {
    return entry.canonicalWidth == framed.canonicalWidth && entry.canonicalPlayerCell >= 0 &&
           entry.canonicalPlayerCell < framed.canonicalWidth * framed.canonicalHeight;
}

}  // namespace

bool playersEquivalent(const Level& level, const IndexEntry& entry, const IndexEntry& other) {
    std::unique_ptr<Level> trial = framedCanonicalLevel(level);
    if (!trial || !fitsCanonicalGrid(entry, *trial) || !fitsCanonicalGrid(other, *trial))
        return false;
    const std::int32_t target = framedIndex(other, trial->width);
    const std::int32_t start = framedIndex(entry, trial->width);
    trial->playerCell = target;
    return walkDistance(*trial, start, target) >= 0;
}

bool PlayerReach::reaches(const IndexEntry& other) {
    if (!built_) {
        built_ = true;
        std::unique_ptr<Level> trial = framedCanonicalLevel(level_);
        if (!trial || !fitsCanonicalGrid(entry_, *trial)) return false;
        framedWidth_ = trial->width;
        const std::int32_t start = framedIndex(entry_, framedWidth_);
        if (isFreeCell(trial->cells[static_cast<std::size_t>(start)])) {
            reachable_ = floodReach(*trial, start);
        }
    }
    if (reachable_.empty() || other.canonicalWidth + 2 != framedWidth_ ||
        other.canonicalPlayerCell < 0) {
        return false;
    }
    const auto target = static_cast<std::size_t>(framedIndex(other, framedWidth_));
    return target < reachable_.size() && reachable_[target] == MARK_VISITED;
}

}  // namespace krovane
