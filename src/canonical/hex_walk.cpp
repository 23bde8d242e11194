#include "canonical/hex_walk.h"

namespace krovane {

namespace {

// One work list holds both frontiers: the current one at one end, the next
// one growing from the other, the direction alternating from pass to pass.
// A slot holds a cell index times two plus its row parity, which neighbours
// inherit (same row) or flip (row above or below) without a division.
struct WalkState {
    std::vector<CellCode> walkCopy;
    std::vector<std::int32_t> workList;
    std::int32_t gridWidth = 0;
    std::int32_t cellCount = 0;
    std::int32_t targetCell = -1;
    std::int32_t writeStep = 1;
    std::int32_t passCount = 0;
};

thread_local WalkState walk;

// Lists the free neighbours of the cell in `slot`; true when the target is
// one of its neighbours, in which case nothing is listed.
bool expandCell(std::int32_t slot, std::int32_t& writePos) {
    const std::int32_t listed = walk.workList[static_cast<std::size_t>(slot)];
    const std::int32_t i = listed >> 1;
    const std::int32_t p = listed & 1;
    const std::int32_t W = walk.gridWidth;
    const std::int32_t neighbours[6] = {i - 1,         i + 1,     i - W + p - 1,
                                        i + W + p - 1, i - W + p, i + W + p};
    if (walk.targetCell >= 0) {
        for (std::int32_t n : neighbours) {
            if (n == walk.targetCell) return true;
        }
    }
    CellCode* cells = walk.walkCopy.data();
    std::int32_t* list = walk.workList.data();
    for (int k = 0; k < 6; ++k) {
        const std::int32_t n = neighbours[k];
        if (isFreeCell(cells[n])) {
            cells[n] = MARK_VISITED;
            list[writePos] = 2 * n + (k < 2 ? p : 1 - p);
            writePos += walk.writeStep;
        }
    }
    return false;
}

// Runs from the start cell in slot 0; true when it stopped at the target.
bool runLayeredWalk() {
    const std::int32_t N = walk.cellCount;
    std::int32_t count = 1;
    for (;;) {
        ++walk.passCount;
        std::int32_t down = N - 1;
        walk.writeStep = -1;
        for (std::int32_t k = count - 1; k >= 0; --k) {
            if (expandCell(k, down)) return true;
        }
        if (down == N - 1) return false;

        ++walk.passCount;
        count = 0;
        walk.writeStep = 1;
        for (std::int32_t k = down + 1; k <= N - 1; ++k) {
            if (expandCell(k, count)) return true;
        }
        if (count == 0) return false;
    }
}

void startWalk(const Level& level, std::int32_t start, std::int32_t target) {
    walk.gridWidth = level.width;
    walk.cellCount = level.width * level.height;
    walk.targetCell = target;
    walk.walkCopy = level.cells;
    walk.workList.resize(static_cast<std::size_t>(walk.cellCount));
    walk.workList[0] = 2 * start + (start / level.width) % 2;
}

}  // namespace

std::vector<CellCode> floodArea(const Level& level) {
    startWalk(level, level.playerCell, -1);
    walk.walkCopy[static_cast<std::size_t>(level.playerCell)] = MARK_VISITED;
    for (CellCode& c : walk.walkCopy) c &= static_cast<CellCode>(~BOX_BIT);
    walk.passCount = 0;
    runLayeredWalk();
    return std::move(walk.walkCopy);
}

std::vector<CellCode> floodReach(const Level& level, std::int32_t start) {
    startWalk(level, start, -1);
    walk.walkCopy[static_cast<std::size_t>(start)] = MARK_VISITED;
    walk.passCount = 0;
    runLayeredWalk();
    return std::move(walk.walkCopy);
}

std::int32_t walkDistance(const Level& level, std::int32_t start, std::int32_t target) {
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
    walk.walkCopy[static_cast<std::size_t>(start)] = MARK_VISITED;
    walk.passCount = 1;
    bool reached = runLayeredWalk();
    walk.walkCopy.clear();
    return reached ? walk.passCount - 1 : -1;
}

}  // namespace krovane
