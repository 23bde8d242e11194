#include "canonical/canonical_form.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <span>
#include <tuple>

#include "canonical/hex_grid.h"
#include "support/lanes.h"
#include "support/memory.h"
#include "support/simd.h"

namespace krovane::canonical {

namespace {

// Areas listed from rows up to 64 cells wide and fewer rows than this keep
// 16-bit points: every turned coordinate, and every sum made from them
// while placing, fits 16 bits.
constexpr std::int32_t NARROW_LIMIT = 4096;

// The largest rotation table kept from one level to the next (8 MB).
constexpr std::int64_t KEPT_TABLE_CELLS = std::int64_t{1} << 20;

// The walks rely on the border around the player, so the player must stand
// inside it.
bool hasCanonicalForm(const collection::Level& level) {
    if (level.cells.empty() || level.width < 3 || level.playerCell < 0) return false;
    const auto [column, row] = hex::cellPosition(level.playerCell, level.width);
    return row >= 1 && row <= level.height - 2 && column >= 1 && column <= level.width - 2;
}

// Divides cell indices by the grid width with a multiplication: with
// m = ceil(2^40 / width), (i * m) >> 40 is i / width exactly while
// i * width <= 2^40, which grids within the size limits are far below;
// larger grids divide.
class RowDivider {
  public:
    RowDivider(std::int32_t width, std::int64_t cellCount)
        : width_(width),
          reciprocal_(((std::uint64_t{1} << 40) + static_cast<std::uint64_t>(width) - 1) /
                      static_cast<std::uint64_t>(width)),
          exact_(cellCount * width <= (std::int64_t{1} << 40)) {}

    std::int32_t operator()(std::int32_t i) const {
        if (!exact_) return i / width_;
        return static_cast<std::int32_t>((static_cast<std::uint64_t>(i) * reciprocal_) >> 40);
    }

  private:
    std::int32_t width_;
    std::uint64_t reciprocal_;
    bool exact_;
};

#if KROVANE_SSE2
// Writes the key codes of eight cells at a time into an orientation's tight
// grid, in 16-bit lanes: a turn is X = (ax x + bx y) / 2, Y = (ay x + by y) / 2
// (exact, as x and y have the same parity), and the cell's place is
// Y * width + (X - minY) / 2 + origin. The points must be padded to a
// multiple of eight, and every sum must fit 16 bits, the place unsigned.
void placeNarrow(const std::int16_t* xs, const std::int16_t* ys, const std::uint8_t* keyCodes,
                 std::size_t paddedCount, const std::int16_t (&turn)[4], std::int32_t width,
                 std::int32_t minY, std::int32_t origin, std::uint8_t* codes) {
    const __m128i ax = _mm_set1_epi16(turn[0]);
    const __m128i bx = _mm_set1_epi16(turn[1]);
    const __m128i ay = _mm_set1_epi16(turn[2]);
    const __m128i by = _mm_set1_epi16(turn[3]);
    const __m128i w = _mm_set1_epi16(static_cast<std::int16_t>(width));
    const __m128i top = _mm_set1_epi16(static_cast<std::int16_t>(minY));
    const __m128i start = _mm_set1_epi16(static_cast<std::int16_t>(origin));
    alignas(16) std::uint16_t places[8];
    for (std::size_t i = 0; i < paddedCount; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
        const __m128i turnedX =
            _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(x, ax), _mm_mullo_epi16(y, bx)), 1);
        const __m128i turnedY =
            _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(x, ay), _mm_mullo_epi16(y, by)), 1);
        const __m128i place =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(turnedY, w),
                                        _mm_srai_epi16(_mm_sub_epi16(turnedX, top), 1)),
                          start);
        _mm_store_si128(reinterpret_cast<__m128i*>(places), place);
        for (std::size_t k = 0; k < 8; ++k) codes[places[k]] = keyCodes[i + k];
    }
}

// Writes `count` bytes of `from` to `to` in reverse order, sixteen at a time.
void reverseBytes(const std::uint8_t* from, std::size_t count, std::uint8_t* to) {
    std::size_t done = 0;
    for (; done + 16 <= count; done += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - done - 16));
        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), v);
    }
    for (; done < count; ++done) to[done] = from[count - 1 - done];
}

// The coefficients (ax, bx, ay, by) of each number of turns.
constexpr std::int16_t NARROW_TURNS[6][4] = {{2, 0, 0, 2},   {1, -3, 1, 1},   {-1, -3, 1, -1},
                                             {-2, 0, 0, -2}, {-1, 3, -1, -1}, {1, 3, -1, 1}};
#endif

}  // namespace

// Takes the orientation whose key codes are in candidate_ as the best when
// it beats it, and says so; the caller then hands over its cells if it keeps
// them. Equal keys are told apart by size first: the key does not record the
// width, so two orientations may pack alike at different sizes, and the size
// must not depend on which of them happened to be drawn.
//
// Equal keys and sizes mean identical grids (a board with a symmetry). Then
// the first cell of the player's region decides before the player's own
// cell, so that players in regions the symmetry swaps land in one region and
// reach each other. `regionCell` is that cell when the caller knows it; the
// fast path passes -1, keeps the tie and settles it once all are known.
// `bounds` place the fast path's orientation; the whole-grid procedure has none.
bool CanonicalWorkspace::offerCandidate(std::int32_t width, std::int32_t height,
                                        std::int32_t playerColumn, std::int32_t playerRow,
                                        std::int32_t variantCode, std::int32_t regionCell,
                                        const Bounds& bounds) {
    if (bestPresent_) {
        const int order = compareKeyCodes(bestCodes_, candidate_);
        if (order < 0) return false;
        if (order == 0) {
            const auto size = std::tie(width, height);
            const auto bestSize = std::tie(best_.width, best_.height);
            if (size > bestSize) return false;
            if (size == bestSize) {
                if (regionCell < 0) {
                    ties_.push_back({variantCode, bounds, playerColumn, playerRow});
                    return false;
                }
                if (std::tie(regionCell, playerRow, playerColumn) >=
                    std::tie(bestRegionCell_, best_.playerRow, best_.playerColumn)) {
                    return false;
                }
            }
        }
    }
    bestPresent_ = true;
    ties_.clear();
    std::swap(bestCodes_, candidate_);
    best_.width = width;
    best_.height = height;
    best_.playerColumn = playerColumn;
    best_.playerRow = playerRow;
    best_.variantCode = variantCode;
    bestRegionCell_ = regionCell;
    bestBounds_ = bounds;
    return true;
}

// Where the player's region begins in one orientation's tight grid: the
// region's points turned into it, the first in row order.
std::int32_t CanonicalWorkspace::regionCellOf(std::int32_t variantCode,
                                              const Bounds& bounds) const {
    const Placement at(bounds);
    hex::DoubledPoint first{INT32_MAX, INT32_MAX};
    for (hex::DoubledPoint p : region_) {
        if ((variantCode & 8) != 0) p = hex::mirror(p);
        p = hex::turnSixtyTimes(p, variantCode & 7);
        if (p.y < first.y || (p.y == first.y && p.x < first.x)) first = p;
    }
    return (first.y - at.minY) * at.width + at.column(first.x, first.y);
}

// Chooses among the best orientation and those that tied with it, by the
// first cell of the player's region, then the player's row and column; a
// full tie keeps the earlier orientation. The region is walked only here.
void CanonicalWorkspace::settleTies(const collection::Level& level) {
    ++tieBreaks_;
    const std::vector<collection::CellCode>& reached = walk_.floodReach(level, level.playerCell);
    region_.clear();
    for (std::int32_t r = 1; r < level.height - 1; ++r) {
        for (std::int32_t c = 1; c < level.width - 1; ++c) {
            if (reached[static_cast<std::size_t>(hex::cellIndex(c, r, level.width))] ==
                MARK_VISITED) {
                region_.push_back(hex::toDoubled(c, r));
            }
        }
    }
    std::int32_t bestRegion = regionCellOf(best_.variantCode, bestBounds_);
    for (const Tie& tie : ties_) {
        const std::int32_t region = regionCellOf(tie.variantCode, tie.bounds);
        if (std::tie(region, tie.playerRow, tie.playerColumn) <
            std::tie(bestRegion, best_.playerRow, best_.playerColumn)) {
            bestRegion = region;
            best_.playerColumn = tie.playerColumn;
            best_.playerRow = tie.playerRow;
            best_.variantCode = tie.variantCode;
            bestBounds_ = tie.bounds;
        }
    }
    ties_.clear();
}

std::int32_t playerRegionCell(const std::vector<collection::CellCode>& cells, std::int32_t width,
                              std::int32_t height, std::int32_t playerCell, HexWalk& walk) {
    // Row masks for grids up to 64 cells wide; a framed grid walked cell by
    // cell for the rest.
    const std::int32_t first = walk.firstReachedCell(cells, width, height, playerCell);
    if (first >= 0) return first;
    collection::Level framed;
    framed.width = width + hex::FRAME_COLUMNS;
    framed.height = height + hex::FRAME_ROWS;
    framed.cells = hex::frameGrid(cells, width, height, collection::CELL_BLOCKED);
    const std::int32_t start = hex::framedCell(playerCell, width);
    if (!collection::isFreeCell(framed.cells[static_cast<std::size_t>(start)])) return playerCell;
    const std::vector<collection::CellCode>& reached = walk.floodReach(framed, start);
    for (std::int32_t cell = 0; cell < width * height; ++cell) {
        if (reached[static_cast<std::size_t>(hex::framedCell(cell, width))] == MARK_VISITED) {
            return cell;
        }
    }
    return playerCell;
}

std::optional<CanonicalForm> CanonicalWorkspace::takeBest(std::vector<collection::CellCode>* cells,
                                                          KeyBuffer* spareKey) {
    if (!bestPresent_) return std::nullopt;
    CanonicalForm form;
    form.canonicalWidth = best_.width;
    form.canonicalHeight = best_.height;
    form.canonicalPlayerCell = best_.playerRow * best_.width + best_.playerColumn;
    form.keyLength = bestCodes_.keyLength();
    form.variantCode = best_.variantCode;
    // Every key buffer made here has room for KEY_BUFFER_BYTES, so a spare
    // one takes any key that short.
    const auto length = static_cast<std::size_t>(form.keyLength);
    if (spareKey != nullptr && *spareKey && length <= KEY_BUFFER_BYTES) {
        form.keyBytes = std::move(*spareKey);
    } else {
        form.keyBytes =
            support::makeUniqueForOverwrite<std::uint8_t[]>(std::max(length, KEY_BUFFER_BYTES));
    }
    packKeyCodes(bestCodes_, form.keyBytes.get());
    if (cells != nullptr) cells->swap(best_.cells);
    return form;
}

CanonicalWorkspace::Extents CanonicalWorkspace::extentsOf(const AreaPoints& area) {
    Extents e;
    for (std::size_t i = 0; i < area.x.size(); ++i) e.include({area.x[i], area.y[i]});
    return e;
}

// An orientation's tight grid: its top row at 0 and even, its leftmost
// open cell in column 0. Moving x along with y keeps the lattice whatever the
// parity of minY; columns grow with x, so the extreme columns are those of
// the extreme x.
CanonicalWorkspace::Placement::Placement(const Bounds& b) : minY(b.minY) {
    minColumn = column(b.minX, minY);
    width = column(b.maxX, minY) + 1;
    height = b.maxY - minY + 1;
    // (y - minY) * width + column(x, y) - minColumn, the constant parts
    // folded; a grid within the limits keeps every index well inside 32 bits.
    origin = -minY * width - minColumn;
}

// Where each of the area's cells lands in an orientation's tight grid, the
// points turned `TURNS` times on the way; one loop per number of turns, so
// that the turn is not chosen per cell and the loop can be vectorised.
template <int TURNS>
void CanonicalWorkspace::slotCells(const AreaPoints& area, const Placement& at) {
    const std::int32_t* xs = area.x.data();
    const std::int32_t* ys = area.y.data();
    std::int32_t* slots = slots_.data();
    const std::int32_t width = at.width;
    const std::int32_t shift = at.minY;
    const std::int32_t origin = at.origin;
    for (std::size_t i = 0; i < area.x.size(); ++i) {
        const hex::DoubledPoint p = hex::turnSixtyTimes({xs[i], ys[i]}, TURNS);
        slots[i] = p.y * width + ((p.x - shift) >> 1) + origin;
    }
}

void CanonicalWorkspace::slotCells(const AreaPoints& area, int turns, const Placement& at) {
    slots_.resize(area.x.size());
    switch (turns) {
        case 0:
            return slotCells<0>(area, at);
        case 1:
            return slotCells<1>(area, at);
        case 2:
            return slotCells<2>(area, at);
        case 3:
            return slotCells<3>(area, at);
        case 4:
            return slotCells<4>(area, at);
        default:
            return slotCells<5>(area, at);
    }
}

// Places an orientation, the area's points turned `turns` times, in its
// tight grid (walls where no open cell lands) and counts its key codes; an
// orientation whose key is sure to be longer than the shortest one counted
// so far is dropped here.
void CanonicalWorkspace::placeOrientation(bool mirrored, int turns, const Bounds& b,
                                          hex::DoubledPoint player, std::int32_t variantCode) {
    const std::int32_t index = placedCount_++;
    Orientation& o = orientations_[static_cast<std::size_t>(index)];
    placedIndex_[static_cast<std::size_t>(variantCode)] = index;
    const Placement at(b);
    o.bounds = b;
    o.width = at.width;
    o.height = at.height;
    o.variantCode = variantCode;
    o.reverseOf = -1;
    const hex::DoubledPoint turned = hex::turnSixtyTimes(player, turns);
    o.playerRow = turned.y - at.minY;
    o.playerColumn = at.column(turned.x, turned.y);
    // With an even number of rows, a half turn lays exactly the cells of
    // the orientation half a turn back, in reverse order: the same runs, so
    // the same number of codes, and its codes are reversed only if listed.
    if (turns >= 3 && o.height % 2 == 0) {
        o.reverseOf = placedIndex_[static_cast<std::size_t>(variantCode - 3)];
        o.codeCount = orientations_[static_cast<std::size_t>(o.reverseOf)].codeCount;
        ++pathCounts_.reversed;
        if (o.codeCount == DROPPED) ++pathCounts_.countedOut;
        return;
    }
    // The key codes are written directly: a wall code everywhere, then the
    // code of every open cell.
    o.codes.assign(o.cellCount() + CODE_PADDING, KEY_WALL);
    if (placeCells(mirrored, turns, at, areaKeyCodes_.data(), o.codes.data())) {
        ++pathCounts_.narrow;
    }
    // Any count with the shortest key length so far may still tie.
    const std::int64_t limit =
        shortestKey_ == INT32_MAX ? INT64_MAX : std::int64_t{shortestKey_} * 8 / 3;
    o.codeCount = countKeyCodes(o.codes.data(), o.cellCount(), limit);
    if (o.codeCount > limit) {
        o.codeCount = DROPPED;
        ++pathCounts_.countedOut;
    } else if (o.codeCount >= 0) {
        shortestKey_ = std::min(shortestKey_, packedKeyLength(o.codeCount));
    }
}

// Lists the key of every orientation that may be the smallest, in the order
// they were placed, and keeps the best: those of the shortest length, and
// those whose runs were too long to count.
void CanonicalWorkspace::evaluateOrientations() {
    for (std::int32_t k = 0; k < placedCount_; ++k) {
        Orientation& o = orientations_[static_cast<std::size_t>(k)];
        if (o.codeCount == DROPPED) continue;
        if (o.codeCount >= 0 && packedKeyLength(o.codeCount) > shortestKey_) {
            ++pathCounts_.countedOut;
            continue;
        }
        if (o.reverseOf >= 0) {
            const std::vector<std::uint8_t>& halfTurn =
                orientations_[static_cast<std::size_t>(o.reverseOf)].codes;
            o.codes.resize(o.cellCount() + CODE_PADDING);
#if KROVANE_SSE2
            reverseBytes(halfTurn.data(), o.cellCount(), o.codes.data());
#else
            std::reverse_copy(halfTurn.begin(),
                              halfTurn.begin() + static_cast<std::ptrdiff_t>(o.cellCount()),
                              o.codes.begin());
#endif
        }
        const std::int32_t maxKeyLength = bestPresent_ ? bestCodes_.keyLength() : INT32_MAX;
        // A key of the best one's length that orders after it loses; the
        // listing says so at the first difference.
        const bool sameLength =
            bestPresent_ && o.codeCount >= 0 && packedKeyLength(o.codeCount) == maxKeyLength;
        if (!listKeyCodes(o.codes.data(), o.cellCount(), candidate_, maxKeyLength,
                          sameLength ? &bestCodes_ : nullptr)) {
            if (sameLength) ++pathCounts_.listedOut;
            continue;
        }
        offerCandidate(o.width, o.height, o.playerColumn, o.playerRow, o.variantCode, -1, o.bounds);
    }
}

// The winner's cells, placed once at the end rather than every time the
// best changes.
void CanonicalWorkspace::placeBestCells() {
    const bool mirrored = (best_.variantCode & 8) != 0;
    const int turns = best_.variantCode & 7;
    const Placement at(bestBounds_);
    best_.cells.assign(static_cast<std::size_t>(at.width) * static_cast<std::size_t>(at.height),
                       collection::CELL_BLOCKED);
    placeCells(mirrored, turns, at, areaCodes_.data(), best_.cells.data());
}

// Writes `values` (one per area cell) where an orientation's cells land in
// its tight grid: from the 16-bit points when it can, and says so, from the
// 32-bit ones otherwise. Local pointers, as a byte store could alias the
// vectors' own fields and force them to be reloaded per cell.
bool CanonicalWorkspace::placeCells(bool mirrored, int turns, const Placement& at,
                                    const std::uint8_t* values, std::uint8_t* grid) {
    if (placeNarrowly(mirrored, turns, at, values, grid)) return true;
    slotCells(widePoints(mirrored), turns, at);
    const std::int32_t* slots = slots_.data();
    for (std::size_t i = 0; i < slots_.size(); ++i) grid[slots[i]] = values[i];
    return false;
}

// Writes `values` (one per area cell) where an orientation's cells land in
// its tight grid, from the 16-bit points; false, writing nothing, where
// they are not kept or the grid is too large for 16-bit places.
bool CanonicalWorkspace::placeNarrowly(bool mirrored, int turns, const Placement& at,
                                       const std::uint8_t* values, std::uint8_t* grid) const {
#if KROVANE_SSE2
    if (!narrow_.usable ||
        static_cast<std::int64_t>(at.width) * static_cast<std::int64_t>(at.height) > UINT16_MAX) {
        return false;
    }
    // The mirror image negates y, and with it the coefficients of y.
    std::int16_t turn[4];
    std::copy_n(NARROW_TURNS[turns], 4, turn);
    if (mirrored) {
        turn[1] = static_cast<std::int16_t>(-turn[1]);
        turn[3] = static_cast<std::int16_t>(-turn[3]);
    }
    placeNarrow(narrow_.x.data(), narrow_.y.data(), values, narrow_.x.size(), turn, at.width,
                at.minY, at.origin, grid);
    return true;
#else
    (void)mirrored, (void)turns, (void)at, (void)values, (void)grid;
    return false;
#endif
}

// The area's points in 32 bits, plain or mirrored, made from the 16-bit
// ones the first time a level needs them.
const CanonicalWorkspace::AreaPoints& CanonicalWorkspace::widePoints(bool mirrored) {
    if (!widePointsMade_) {
        if (narrow_.usable) {
            plain_.x.assign(narrow_.x.begin(),
                            narrow_.x.begin() + static_cast<std::ptrdiff_t>(areaCount_));
            plain_.y.assign(narrow_.y.begin(),
                            narrow_.y.begin() + static_cast<std::ptrdiff_t>(areaCount_));
        }
        mirrored_.x.assign(plain_.x.begin(), plain_.x.end());
        mirrored_.y.resize(plain_.y.size());
        for (std::size_t i = 0; i < plain_.y.size(); ++i) {
            mirrored_.y[i] = hex::mirror({plain_.x[i], plain_.y[i]}).y;
        }
        widePointsMade_ = true;
    }
    return mirrored ? mirrored_ : plain_;
}

// Lists the area's cells from the row masks of floodAreaRows, row by row.
// False for an area that reaches the first or last inner column.
bool CanonicalWorkspace::listAreaByRows(const collection::Level& level) {
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
    const std::span<const std::uint64_t> rows = walk_.areaRows();
    std::uint64_t columns = 0;
    std::size_t cellCount = 0;
    for (std::int32_t r = 1; r < H - 1; ++r) {
        columns |= rows[static_cast<std::size_t>(r)];
        cellCount +=
            static_cast<std::size_t>(support::countBits(rows[static_cast<std::size_t>(r)]));
    }
    if ((columns & (std::uint64_t{2} | std::uint64_t{1} << (W - 2))) != 0) return false;
    // Rows up to 64 cells wide: every coordinate fits 16 bits unless the
    // grid is very tall.
    narrow_.usable = KROVANE_SSE2 && H < NARROW_LIMIT;
    resizeArea(cellCount);
    if (narrow_.usable) {
        listRows<std::int16_t>(level, rows, narrow_.x.data(), narrow_.y.data());
        padArea();
    } else {
        listRows<std::int32_t>(level, rows, plain_.x.data(), plain_.y.data());
    }
    return true;
}

// The cells of the area's row masks, in row order, into points of type
// `Coordinate` and the cell and key codes; the extents on the way.
template <typename Coordinate>
void CanonicalWorkspace::listRows(const collection::Level& level,
                                  std::span<const std::uint64_t> rows, Coordinate* xs,
                                  Coordinate* ys) {
    const std::int32_t W = level.width;
    // Local pointers, as a byte store could alias the vectors' own fields.
    collection::CellCode* codes = areaCodes_.data();
    std::uint8_t* keyCodes = areaKeyCodes_.data();
    Extents extents;
    std::size_t kept = 0;
    for (std::int32_t r = 1; r < level.height - 1; ++r) {
        const collection::CellCode* cellRow = level.cells.data() + static_cast<std::size_t>(r) * W;
        const std::uint64_t cells = rows[static_cast<std::size_t>(r)];
        if (cells == 0) continue;
        for (std::uint64_t row = cells; row != 0; row &= row - 1, ++kept) {
            const auto c = static_cast<std::int32_t>(std::countr_zero(row));
            const hex::DoubledPoint at = hex::toDoubled(c, r);
            xs[kept] = static_cast<Coordinate>(at.x);
            ys[kept] = static_cast<Coordinate>(at.y);
            codes[kept] = cellRow[c];
            keyCodes[kept] = cellKeyCode(cellRow[c]);
        }
        extents.includeRow(hex::toDoubled(std::countr_zero(cells), r),
                           hex::toDoubled(63 - std::countl_zero(cells), r));
    }
    extents_ = extents;
}

// Lists the area's cells from the cell-by-cell flood, for grids too wide
// for row masks. False as listAreaByRows.
bool CanonicalWorkspace::listAreaByWalk(const collection::Level& level) {
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
    walk_.floodArea(level);
    narrow_.usable = false;
    const std::span<const std::int32_t> areaCells = walk_.areaCells();
    resizeArea(areaCells.size());
    const RowDivider rowOf(W, static_cast<std::int64_t>(level.cells.size()));
    std::size_t kept = 0;
    for (const std::int32_t i : areaCells) {
        const std::int32_t r = rowOf(i);
        const std::int32_t c = i - r * W;
        // The outer ring is never open; an area that reaches it is open to
        // the outside, and its cells beyond the inner ring do not count.
        if (r < 1 || r > H - 2 || c < 1 || c > W - 2) continue;
        if (c == 1 || c == W - 2) return false;
        keepAreaCell(kept++, hex::toDoubled(c, r), level.cells[static_cast<std::size_t>(i)]);
    }
    resizeArea(kept);
    extents_ = extentsOf(plain_);
    return true;
}

// The 16-bit points and the codes padded to a multiple of eight by
// repeating the last cell, which only writes its code again.
void CanonicalWorkspace::padArea() {
    const std::size_t count = areaCount_;
    for (std::size_t i = count; i < narrow_.x.size(); ++i) {
        narrow_.x[i] = narrow_.x[count - 1];
        narrow_.y[i] = narrow_.y[count - 1];
        areaCodes_[i] = areaCodes_[count - 1];
        areaKeyCodes_[i] = areaKeyCodes_[count - 1];
    }
}

// Room for `count` area cells: 32-bit points unless the 16-bit ones are
// kept, whose arrays and the codes' are padded to a multiple of eight.
void CanonicalWorkspace::resizeArea(std::size_t count) {
    areaCount_ = count;
    widePointsMade_ = false;
    const std::size_t padded = narrow_.usable ? support::wholeLanes(count, 8) : count;
    if (narrow_.usable) {
        narrow_.x.resize(padded);
        narrow_.y.resize(padded);
    } else {
        plain_.x.resize(count);
        plain_.y.resize(count);
    }
    areaCodes_.resize(padded);
    areaKeyCodes_.resize(padded);
}

void CanonicalWorkspace::keepAreaCell(std::size_t slot, hex::DoubledPoint at,
                                      collection::CellCode code) {
    plain_.x[slot] = at.x;
    plain_.y[slot] = at.y;
    areaCodes_[slot] = code;
    areaKeyCodes_[slot] = cellKeyCode(code);
}

std::optional<CanonicalForm> CanonicalWorkspace::computeCanonicalForm(
    const collection::Level& level, std::vector<collection::CellCode>* cells, KeyBuffer* spareKey) {
    if (!hasCanonicalForm(level)) return std::nullopt;
    const std::int32_t W = level.width;

    // Trimming keeps exactly the open cells, which are the player's area:
    // everything else in an orientation's tight grid is wall.
    const bool listed = walk_.floodAreaRows(level) ? listAreaByRows(level) : listAreaByWalk(level);
    if (!listed) {
        ++pathCounts_.fallback;
        return computeCanonicalFormByTransforms(level, cells, spareKey);
    }
    ++pathCounts_.fast;
    const hex::CellPosition playerAt = hex::cellPosition(level.playerCell, W);
    const hex::DoubledPoint player = hex::toDoubled(playerAt.column, playerAt.row);
    const hex::DoubledPoint mirroredPlayer = hex::mirror(player);

    bestPresent_ = false;
    ties_.clear();
    const Extents& extents = extents_;
    const Extents mirroredExtents = extents.mirrored();
    placedCount_ = 0;
    shortestKey_ = INT32_MAX;
    placeOrientation(false, 0, extents.turned(0), player, 0);
    placeOrientation(true, 0, mirroredExtents.turned(0), mirroredPlayer, 8);
    for (int t = 1; t <= 5; ++t) placeOrientation(false, t, extents.turned(t), player, t);
    for (int t = 1; t <= 5; ++t) {
        placeOrientation(true, t, mirroredExtents.turned(t), mirroredPlayer, 8 + t);
    }
    evaluateOrientations();
    if (!ties_.empty()) settleTies(level);
    if (cells != nullptr && bestPresent_) placeBestCells();
    return takeBest(cells, spareKey);
}

// The whole-grid procedure walks every orientation's region in its own grid.
void CanonicalWorkspace::evaluateVariant(const LevelVariant& v, bool keepCells) {
    packer_.listCodes(v.cells.data(), v.width * v.height, candidate_);
    const std::int32_t regionCell =
        playerRegionCell(v.cells, v.width, v.height, v.playerRow * v.width + v.playerColumn, walk_);
    if (!offerCandidate(v.width, v.height, v.playerColumn, v.playerRow, v.variantCode, regionCell,
                        {})) {
        return;
    }
    if (keepCells) best_.cells.assign(v.cells.begin(), v.cells.end());
}

std::optional<CanonicalForm> CanonicalWorkspace::computeCanonicalFormByTransforms(
    const collection::Level& level, std::vector<collection::CellCode>* cells, KeyBuffer* spareKey) {
    if (!hasCanonicalForm(level)) return std::nullopt;
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;

    // The area grid: everything off the player's area becomes a wall.
    LevelVariant& plain = plainVariant_;
    {
        const std::vector<collection::CellCode>& area = walk_.floodArea(level);
        plain.cells.assign(level.cells.begin(), level.cells.end());
        for (std::int32_t r = 1; r < H - 1; ++r) {
            for (std::int32_t c = 1; c < W - 1; ++c) {
                const std::size_t i = static_cast<std::size_t>(hex::cellIndex(c, r, W));
                if ((area[i] & collection::TERRAIN_MASK) != MARK_VISITED)
                    plain.cells[i] = collection::CELL_BLOCKED;
            }
        }
    }
    plain.width = W;
    plain.height = H;
    const hex::CellPosition playerAt = hex::cellPosition(level.playerCell, W);
    plain.playerColumn = playerAt.column;
    plain.playerRow = playerAt.row;

    LevelVariant& mirrored = mirroredVariant_;
    mirrored.cells.assign(plain.cells.begin(), plain.cells.end());
    mirrored.width = W;
    mirrored.height = H;
    flipVertical(mirrored.cells, mirrored.width, mirrored.height);
    mirrored.playerColumn = plain.playerColumn;
    mirrored.playerRow = mirrored.height - plain.playerRow - 1;

    plain.variantCode = 0;
    trimAndRealign(plain, transforms_);
    mirrored.variantCode = 8;
    trimAndRealign(mirrored, transforms_);

    const bool keepCells = cells != nullptr;
    bestPresent_ = false;
    evaluateVariant(plain, keepCells);
    evaluateVariant(mirrored, keepCells);
    for (LevelVariant* chain : {&plain, &mirrored}) {
        for (int t = 0; t < 5; ++t) {
            turnSixty(*chain, transforms_);
            trimAndRealign(*chain, transforms_);
            ++chain->variantCode;
            evaluateVariant(*chain, keepCells);
        }
    }
    // The table of a huge grid is not kept for the levels that follow: it
    // would hold its memory for the rest of the run.
    RotationTable& table = transforms_.rotationTable;
    if (static_cast<std::int64_t>(table.tableWidth()) * table.tableHeight() > KEPT_TABLE_CELLS) {
        table.releaseRotationTable();
    }
    return takeBest(cells, spareKey);
}

std::optional<CanonicalForm> computeCanonicalForm(const collection::Level& level,
                                                  std::vector<collection::CellCode>* cells) {
    CanonicalWorkspace workspace;
    return workspace.computeCanonicalForm(level, cells);
}

std::optional<CanonicalForm> computeCanonicalFormByTransforms(
    const collection::Level& level, std::vector<collection::CellCode>* cells) {
    CanonicalWorkspace workspace;
    return workspace.computeCanonicalFormByTransforms(level, cells);
}

}  // namespace krovane::canonical
