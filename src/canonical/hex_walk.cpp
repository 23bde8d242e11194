#include "canonical/hex_walk.h"

#include <bit>

#include "canonical/hex_grid.h"
#include "support/simd.h"

namespace krovane::canonical {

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
    constexpr collection::CellCode blocking = boxes == Boxes::Block
                                                  ? (collection::TERRAIN_MASK | collection::BOX_BIT)
                                                  : collection::TERRAIN_MASK;
    const std::int32_t listed = workList_[static_cast<std::size_t>(slot)];
    const std::int32_t i = listed >> 1;
    const std::int32_t p = listed & 1;
    const auto around = hex::neighbours(i, p, gridWidth_);
    if (targetCell_ >= 0) {
        for (std::int32_t n : around) {
            if (n == targetCell_) return true;
        }
    }
    collection::CellCode* cells = walkCopy_.data();
    std::int32_t* list = workList_.data();
    std::int32_t* area = areaCells_.data();
    for (int k = 0; k < 6; ++k) {
        const std::int32_t n = around[static_cast<std::size_t>(k)];
        const collection::CellCode code = cells[n];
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

void HexWalk::startWalk(const collection::Level& level, std::int32_t start, std::int32_t target) {
    gridWidth_ = level.width;
    cellCount_ = level.width * level.height;
    targetCell_ = target;
    walkCopy_.assign(level.cells.begin(), level.cells.end());
    workList_.resize(static_cast<std::size_t>(cellCount_));
    workList_[0] = 2 * start + hex::rowParity(start / level.width);
    walkCopy_[static_cast<std::size_t>(start)] = MARK_VISITED;
}

const std::vector<collection::CellCode>& HexWalk::floodArea(const collection::Level& level) {
    startWalk(level, level.playerCell, -1);
    // One slot more than cells: a neighbour is written before it is known to be free.
    areaCells_.resize(static_cast<std::size_t>(cellCount_) + 1);
    areaCells_[0] = level.playerCell;
    areaCount_ = 1;
    passCount_ = 0;
    runLayeredWalk<Boxes::Ignored>();
    return walkCopy_;
}

namespace {

// Open cells: terrain 0, boxes or not.
// The cells of a row none of whose `blocking` bits are set, as a mask (bit
// c for column c): TERRAIN_MASK gives the open cells, with BOX_BIT too the
// free ones. `readable` cells from `cells` on may be read, the row's and
// those after.
std::uint64_t rowMask(const collection::CellCode* cells, std::int32_t width, std::size_t readable,
                      collection::CellCode blocking) {
    std::uint64_t mask = 0;
    std::int32_t c = 0;
#if KROVANE_SSE2
    // Sixteen cells a step; a last step that reads past the row, but not
    // past the grid, drops the rest.
    const __m128i bits = _mm_set1_epi8(static_cast<char>(blocking));
    for (; c < width && static_cast<std::size_t>(c) + 16 <= readable; c += 16) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + c));
        const __m128i clear = _mm_cmpeq_epi8(_mm_and_si128(row, bits), _mm_setzero_si128());
        std::uint32_t found = static_cast<std::uint32_t>(_mm_movemask_epi8(clear));
        if (width - c < 16) found &= (1u << (width - c)) - 1;
        mask |= std::uint64_t{found} << c;
    }
#else
    (void)readable;
#endif
    for (; c < width; ++c) mask |= std::uint64_t{(cells[c] & blocking) == 0} << c;
    return mask;
}

// Every cell of `open`, a row of `width` cells, joined within the row to a
// cell of `seeds` (a part of `open`). Upwards an addition carries through
// each run of open cells from its lowest seed (the xor with the seeds puts
// back seeds the carry passed over); downwards the seeds spread by doubling
// steps, as many as a run of `width` cells needs.
std::uint64_t fillRow(std::uint64_t seeds, std::uint64_t open, std::int32_t width) {
    const std::uint64_t up = (((open + seeds) ^ open ^ seeds) & open) | seeds;
    std::uint64_t down = seeds;
    std::uint64_t passable = open;
    for (std::int32_t step = 1; step < width; step *= 2) {
        down |= passable & (down >> step);
        passable &= passable >> step;
    }
    return up | down;
}

}  // namespace

bool HexWalk::floodAreaRows(const collection::Level& level) {
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
    if (W < 3 || W > 64 || H < 3 || level.playerCell < 0) return false;
    const auto [playerColumn, playerRow] = hex::cellPosition(level.playerCell, W);
    if (playerRow < 1 || playerRow > H - 2 || playerColumn < 1 || playerColumn > W - 2) {
        return false;
    }
    // Only the inner ring counts; the frame is never open.
    const std::uint64_t inner = ((std::uint64_t{1} << (W - 2)) - 1) << 1;
    openRows_.assign(static_cast<std::size_t>(H), 0);
    areaRows_.assign(static_cast<std::size_t>(H), 0);
    for (std::int32_t r = 1; r < H - 1; ++r) {
        const std::size_t from = static_cast<std::size_t>(r) * W;
        openRows_[static_cast<std::size_t>(r)] =
            rowMask(level.cells.data() + from, W, level.cells.size() - from,
                    collection::TERRAIN_MASK) &
            inner;
    }
    const std::uint64_t start = std::uint64_t{1} << playerColumn;
    if ((openRows_[static_cast<std::size_t>(playerRow)] & start) == 0) return false;
    std::uint64_t* area = areaRows_.data();
    const std::uint64_t* open = openRows_.data();
    area[playerRow] = fillRow(start, open[playerRow], W);

    sweepRows(area, open, 1, H - 1, W);
    return true;
}

std::int32_t HexWalk::firstReachedCell(const std::vector<collection::CellCode>& cells,
                                       std::int32_t width, std::int32_t height,
                                       std::int32_t start) {
    const std::int32_t W = width;
    const std::int32_t H = height;
    if (W < 1 || W > 64 || H < 1 || start < 0 || start >= W * H ||
        cells.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H) ||
        !collection::isFreeCell(cells[static_cast<std::size_t>(start)])) {
        return -1;
    }
    // A row of nothing above and below, so that every row has neighbours.
    openRows_.assign(static_cast<std::size_t>(H) + 2, 0);
    areaRows_.assign(static_cast<std::size_t>(H) + 2, 0);
    for (std::int32_t r = 0; r < H; ++r) {
        const std::size_t from = static_cast<std::size_t>(r) * W;
        openRows_[static_cast<std::size_t>(r) + 1] =
            rowMask(cells.data() + from, W, cells.size() - from,
                    collection::TERRAIN_MASK | collection::BOX_BIT);
    }
    const auto [column, row] = hex::cellPosition(start, W);
    std::uint64_t* area = areaRows_.data() + 1;
    const std::uint64_t* open = openRows_.data() + 1;
    area[row] = fillRow(std::uint64_t{1} << column, open[row], W);
    sweepRows(area, open, 0, H, W);
    for (std::int32_t r = 0; r < H; ++r) {
        if (area[r] != 0) return r * W + std::countr_zero(area[r]);
    }
    return start;
}

// Grows `area` (one mask per row of `width` cells, rows [from, to); the
// rows beside them must exist) within `open` until it holds every open
// cell joined to it:
// sweeps down and up until a sweep adds nothing. A sweep that adds nothing
// has checked every row against the final area, so the area is whole.
void HexWalk::sweepRows(std::uint64_t* area, const std::uint64_t* open, std::int32_t from,
                        std::int32_t to, std::int32_t width) {
    const auto grow = [area, open, width](std::int32_t r) {
        const std::uint64_t beside = hex::besideRows(area[r - 1], hex::rowParity(r - 1)) |
                                     hex::besideRows(area[r + 1], hex::rowParity(r + 1));
        const std::uint64_t seeds = area[r] | (beside & open[r]);
        if (seeds == area[r]) return false;
        area[r] = fillRow(seeds, open[r], width);
        return true;
    };
    for (;;) {
        bool grown = false;
        for (std::int32_t r = from; r < to; ++r) grown |= grow(r);
        if (!grown) return;
        grown = false;
        for (std::int32_t r = to - 1; r >= from; --r) grown |= grow(r);
        if (!grown) return;
    }
}

const std::vector<collection::CellCode>& HexWalk::floodReach(const collection::Level& level,
                                                             std::int32_t start) {
    startWalk(level, start, -1);
    passCount_ = 0;
    runLayeredWalk<Boxes::Block>();
    return walkCopy_;
}

std::int32_t HexWalk::walkDistance(const collection::Level& level, std::int32_t start,
                                   std::int32_t target) {
    if (level.cells.empty()) return -1;
    const auto cellCount = static_cast<std::int64_t>(level.cells.size());
    if (target < 0 || target >= cellCount ||
        !collection::isFreeCell(level.cells[static_cast<std::size_t>(target)])) {
        return -1;
    }
    if (start < 0 || start >= cellCount ||
        !collection::isFreeCell(level.cells[static_cast<std::size_t>(start)])) {
        return -1;
    }
    if (start == target) return 0;
    startWalk(level, start, target);
    passCount_ = 1;
    return runLayeredWalk<Boxes::Block>() ? passCount_ - 1 : -1;
}

std::vector<collection::CellCode> floodArea(const collection::Level& level) {
    HexWalk walk;
    return walk.floodArea(level);
}

std::int32_t walkDistance(const collection::Level& level, std::int32_t start, std::int32_t target) {
    HexWalk walk;
    return walk.walkDistance(level, start, target);
}

}  // namespace krovane::canonical
