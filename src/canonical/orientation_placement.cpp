#include "canonical/orientation_placement.h"

#include <algorithm>
#include <climits>

#include "canonical/canonical_form.h"
#include "canonical/packed_key.h"
#include "support/simd.h"

namespace krovane::canonical {

namespace {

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

void OrientationPlacement::placeTwelve(AreaListing& area, hex::DoubledPoint player,
                                       CanonicalStatistics& statistics) {
    const hex::DoubledPoint mirroredPlayer = hex::mirror(player);
    const hex::Extents& extents = area.extents();
    const hex::Extents mirroredExtents = extents.mirrored();
    placedCount_ = 0;
    shortestKey_ = INT32_MAX;
    placeOrientation(area, 0, extents.turned(0), player, statistics);
    placeOrientation(area, 8, mirroredExtents.turned(0), mirroredPlayer, statistics);
    for (int t = 1; t <= 5; ++t) placeOrientation(area, t, extents.turned(t), player, statistics);
    for (int t = 1; t <= 5; ++t) {
        placeOrientation(area, 8 + t, mirroredExtents.turned(t), mirroredPlayer, statistics);
    }
}

// Places the orientation `variantCode`, the area's points (mirrored with
// 8) turned variantCode & 7 times, in its tight grid (walls where no open
// cell lands) and counts its key codes; an orientation whose key is sure to
// be longer than the shortest one counted so far is dropped here. `player`
// is already mirrored with the points.
void OrientationPlacement::placeOrientation(AreaListing& area, std::int32_t variantCode,
                                            const hex::Bounds& b, hex::DoubledPoint player,
                                            CanonicalStatistics& statistics) {
    const bool mirrored = (variantCode & 8) != 0;
    const int turns = variantCode & 7;
    const auto index = static_cast<std::int32_t>(placedCount_++);
    Orientation& o = orientations_[static_cast<std::size_t>(index)];
    placedIndex_[static_cast<std::size_t>(variantCode)] = index;
    const TightGrid at(b);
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
        ++statistics.reversed;
        if (o.codeCount == Orientation::DROPPED) ++statistics.countedOut;
        return;
    }
    // The key codes are written directly: a wall code everywhere, then the
    // code of every open cell.
    o.codes.assign(o.cellCount() + CODE_PADDING, KEY_WALL);
    if (placeCells(area, mirrored, turns, at, area.keyCodes(), o.codes.data())) {
        ++statistics.narrow;
    }
    // Any count with the shortest key length so far may still tie.
    const std::int64_t limit =
        shortestKey_ == INT32_MAX ? INT64_MAX : std::int64_t{shortestKey_} * 8 / 3;
    o.codeCount = countKeyCodes(o.codes.data(), o.cellCount(), limit);
    if (o.codeCount > limit) {
        o.codeCount = Orientation::DROPPED;
        ++statistics.countedOut;
    } else if (o.codeCount >= 0) {
        shortestKey_ = std::min(shortestKey_, packedKeyLength(o.codeCount));
    }
}

void OrientationPlacement::reverseHalfTurn(Orientation& o) const {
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

// The winner's cells, placed once at the end rather than every time the
// best changes.
void OrientationPlacement::placeAreaCells(AreaListing& area, std::int32_t variantCode,
                                          const hex::Bounds& bounds,
                                          std::vector<collection::CellCode>& cells) {
    const bool mirrored = (variantCode & 8) != 0;
    const int turns = variantCode & 7;
    const TightGrid at(bounds);
    cells.assign(static_cast<std::size_t>(at.width) * static_cast<std::size_t>(at.height),
                 collection::CELL_BLOCKED);
    placeCells(area, mirrored, turns, at, area.codes(), cells.data());
}

// Writes `values` (one per area cell) where an orientation's cells land in
// its tight grid: from the 16-bit points when it can, and says so, from the
// 32-bit ones otherwise. Local pointers, as a byte store could alias the
// vectors' own fields and force them to be reloaded per cell.
bool OrientationPlacement::placeCells(AreaListing& area, bool mirrored, int turns,
                                      const TightGrid& at, const std::uint8_t* values,
                                      std::uint8_t* grid) {
    if (placeNarrowly(area, mirrored, turns, at, values, grid)) return true;
    slotCells(area.widePoints(mirrored), turns, at);
    const std::int32_t* slots = slots_.data();
    for (std::size_t i = 0; i < slots_.size(); ++i) grid[slots[i]] = values[i];
    return false;
}

// Writes `values` (one per area cell) where an orientation's cells land in
// its tight grid, from the 16-bit points; false, writing nothing, where
// they are not kept or the grid is too large for 16-bit places.
bool OrientationPlacement::placeNarrowly(const AreaListing& area, bool mirrored, int turns,
                                         const TightGrid& at, const std::uint8_t* values,
                                         std::uint8_t* grid) {
#if KROVANE_SSE2
    const AreaListing::NarrowPoints& narrow = area.narrow();
    if (!narrow.usable ||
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
    placeNarrow(narrow.x.data(), narrow.y.data(), values, narrow.x.size(), turn, at.width, at.minY,
                at.origin, grid);
    return true;
#else
    (void)area, (void)mirrored, (void)turns, (void)at, (void)values, (void)grid;
    return false;
#endif
}

// Where each of the area's cells lands in an orientation's tight grid, the
// points turned `TURNS` times on the way; one loop per number of turns, so
// that the turn is not chosen per cell and the loop can be vectorised.
template <int TURNS>
void OrientationPlacement::slotCells(const AreaListing::Points& points, const TightGrid& at) {
    const std::int32_t* xs = points.x.data();
    const std::int32_t* ys = points.y.data();
    std::int32_t* slots = slots_.data();
    const std::int32_t width = at.width;
    const std::int32_t shift = at.minY;
    const std::int32_t origin = at.origin;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        const hex::DoubledPoint p = hex::turnSixtyTimes({xs[i], ys[i]}, TURNS);
        slots[i] = p.y * width + ((p.x - shift) >> 1) + origin;
    }
}

void OrientationPlacement::slotCells(const AreaListing::Points& points, int turns,
                                     const TightGrid& at) {
    slots_.resize(points.x.size());
    switch (turns) {
        case 0:
            return slotCells<0>(points, at);
        case 1:
            return slotCells<1>(points, at);
        case 2:
            return slotCells<2>(points, at);
        case 3:
            return slotCells<3>(points, at);
        case 4:
            return slotCells<4>(points, at);
        default:
            return slotCells<5>(points, at);
    }
}

}  // namespace krovane::canonical
