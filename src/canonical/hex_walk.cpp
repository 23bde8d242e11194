#include "canonical/hex_walk.h"

#include "canonical/hex_grid.h"

namespace krovane {

// Lists the free neighbours of the cell in `slot`; true when the target is
// one of its neighbours, in which case nothing is listed. Neighbours inherit
// the slot's row parity (same row) or flip it (row above or below), so no
// division is needed.
//
// Whether a neighbour is free is as good as random, so nothing branches on
// it: every neighbour is written to the next free slot and the slot is kept
// only when it was free. That slot is never one still to be read: the two
// frontiers hold distinct cells, so the next free slot lies at or beyond
// the slot being expanded.
template <HexWalk::Boxes boxes>
bool HexWalk::expandCell(std::int32_t slot, std::int32_t& writePos) {
    // Terrain 0 is open; with boxes blocking, the box bit must be clear too.
    constexpr CellCode blocking = boxes == Boxes::Block ? 0x3F : TERRAIN_MASK;
    const std::int32_t listed = workList_[static_cast<std::size_t>(slot)];
    const std::int32_t i = listed >> 1;
    const std::int32_t p = listed & 1;
    const auto around = hex::neighbours(i, p, gridWidth_);
    if (targetCell_ >= 0) {
        for (std::int32_t n : around) {
            if (n == targetCell_) return true;
        }
    }
    CellCode* cells = walkCopy_.data();
    std::int32_t* list = workList_.data();
    std::int32_t* area = areaCells_.data();
    for (int k = 0; k < 6; ++k) {
        const std::int32_t n = around[static_cast<std::size_t>(k)];
        const CellCode code = cells[n];
        const bool open = (code & blocking) == 0;
        cells[n] = open ? MARK_VISITED : code;
        list[writePos] = 2 * n + (k < 2 ? p : 1 - p);
        writePos += open ? writeStep_ : 0;
        if constexpr (boxes == Boxes::Ignored) {
            area[areaCount_] = n;
            areaCount_ += open ? 1 : 0;
        }
    }
    return false;
}

// Runs from the start cell in slot 0, the direction alternating from pass to
// pass; true when it stopped at the target.
template <HexWalk::Boxes boxes>
bool HexWalk::runLayeredWalk() {
    const std::int32_t N = cellCount_;
    std::int32_t count = 1;
    for (;;) {
        ++passCount_;
        std::int32_t down = N - 1;
        writeStep_ = -1;
        for (std::int32_t k = count - 1; k >= 0; --k) {
            if (expandCell<boxes>(k, down)) return true;
        }
        if (down == N - 1) return false;

        ++passCount_;
        count = 0;
        writeStep_ = 1;
        for (std::int32_t k = down + 1; k <= N - 1; ++k) {
            if (expandCell<boxes>(k, count)) return true;
        }
        if (count == 0) return false;
    }
}

void HexWalk::startWalk(const Level& level, std::int32_t start, std::int32_t target) {
    gridWidth_ = level.width;
    cellCount_ = level.width * level.height;
    targetCell_ = target;
    walkCopy_.assign(level.cells.begin(), level.cells.end());
    workList_.resize(static_cast<std::size_t>(cellCount_));
    workList_[0] = 2 * start + hex::rowParity(start / level.width);
    walkCopy_[static_cast<std::size_t>(start)] = MARK_VISITED;
}

const std::vector<CellCode>& HexWalk::floodArea(const Level& level) {
    startWalk(level, level.playerCell, -1);
    // One slot more than cells: a neighbour is written before it is known to be free.
    areaCells_.resize(static_cast<std::size_t>(cellCount_) + 1);
    areaCells_[0] = level.playerCell;
    areaCount_ = 1;
    passCount_ = 0;
    runLayeredWalk<Boxes::Ignored>();
    return walkCopy_;
}

const std::vector<CellCode>& HexWalk::floodReach(const Level& level, std::int32_t start) {
    startWalk(level, start, -1);
    passCount_ = 0;
    runLayeredWalk<Boxes::Block>();
    return walkCopy_;
}

std::int32_t HexWalk::walkDistance(const Level& level, std::int32_t start, std::int32_t target) {
    if (level.cells.empty()) return -1;
    const auto cellCount = static_cast<std::int64_t>(level.cells.size());
    if (target < 0 || target >= cellCount ||
        !isFreeCell(level.cells[static_cast<std::size_t>(target)])) {
        return -1;
    }
    if (start < 0 || start >= cellCount ||
        !isFreeCell(level.cells[static_cast<std::size_t>(start)])) {
        return -1;
    }
    if (start == target) return 0;
    startWalk(level, start, target);
    passCount_ = 1;
    return runLayeredWalk<Boxes::Block>() ? passCount_ - 1 : -1;
}

std::vector<CellCode> floodArea(const Level& level) {
    HexWalk walk;
    return walk.floodArea(level);
}

std::int32_t walkDistance(const Level& level, std::int32_t start, std::int32_t target) {
    HexWalk walk;
    return walk.walkDistance(level, start, target);
}

}  // namespace krovane
