#include "near/line_bounds.h"

#include <bit>
#include <cstdlib>

#include "support/simd.h"

namespace krovane::near {

namespace {

// The most of `counts`' lines, from the first or from the last, whose
// cells come to at most `limit`, going on from `lines` of them holding
// `cells` (all `length` of them when they do).
std::int32_t linesWithin(const std::int16_t* counts, std::int32_t length, std::int32_t limit,
                         bool fromLast, std::int32_t lines, std::int32_t cells) {
    for (; lines < length; ++lines) {
        cells += counts[fromLast ? length - 1 - lines : lines];
        if (cells > limit) return lines;
    }
    return length;
}

#if KROVANE_SSE2
// The same from both ends, the first eight lines of each summed at once
// (counts come padded to whole eights), saturating: a line holds at most
// 4,096 cells, and a limit below the largest 16-bit count tells a
// saturated sum from one within it.
std::array<std::int32_t, 2> endLinesInLanes(const std::int16_t* counts, std::int32_t length,
                                            std::int32_t limit) {
    const __m128i most = _mm_set1_epi16(static_cast<std::int16_t>(limit));
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts));
    first = _mm_adds_epi16(first, _mm_slli_si128(first, 2));
    first = _mm_adds_epi16(first, _mm_slli_si128(first, 4));
    first = _mm_adds_epi16(first, _mm_slli_si128(first, 8));
    // The first line whose sum passes the limit.
    const auto over = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(first, most)));
    const std::int32_t fromFirst =
        over != 0     ? std::countr_zero(over) / 2
        : length <= 8 ? length
                      : linesWithin(counts, length, limit, false, 8,
                                    static_cast<std::uint16_t>(_mm_extract_epi16(first, 7)));
    // The last eight lines (or all, zeros after them) summed toward the
    // last, and the last line whose sum passes the limit.
    const std::int32_t top = std::min(length, 8) - 1;
    __m128i last =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + std::max(0, length - 8)));
    last = _mm_adds_epi16(last, _mm_srli_si128(last, 2));
    last = _mm_adds_epi16(last, _mm_srli_si128(last, 4));
    last = _mm_adds_epi16(last, _mm_srli_si128(last, 8));
    const auto overLast = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(last, most))) &
                          ((1u << (2 * (top + 1))) - 1);
    const std::int32_t fromLast =
        overLast != 0 ? top - (std::bit_width(overLast) - 1) / 2
        : length <= 8 ? length
                      : linesWithin(counts, length, limit, true, 8,
                                    static_cast<std::uint16_t>(_mm_cvtsi128_si32(last)));
    return {fromFirst, fromLast};
}
#endif

}  // namespace

void largestApartByAxes(const std::array<NearArea::LargestLines, 3>& x,
                        const std::array<NearArea::LargestLines, 3>& y,
                        std::int32_t (&sums)[3][3]) {
#if KROVANE_SSE2
    // One SAD instruction compares A's axis with two of B's at once.
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y[0].data()));
    const __m128i third = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y[2].data()));
    for (std::size_t i = 0; i < 3; ++i) {
        const __m128i axis = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x[i].data()));
        const __m128i both = _mm_sad_epu8(_mm_unpacklo_epi64(axis, axis), first);
        sums[i][0] = _mm_cvtsi128_si32(both);
        sums[i][1] = _mm_cvtsi128_si32(_mm_srli_si128(both, 8));
        sums[i][2] = _mm_cvtsi128_si32(_mm_sad_epu8(axis, third));
    }
#else
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            sums[i][j] = 0;
            for (std::size_t k = 0; k < x[i].size(); ++k) sums[i][j] += std::abs(x[i][k] - y[j][k]);
        }
    }
#endif
}

std::uint16_t symmetriesByLines(const NearArea& a, const NearArea& b, std::int32_t limit) {
    // The symmetries that pair A's axes with B's as each of the six
    // one-to-one pairings does (either way round).
    static constexpr std::array<std::array<std::size_t, 3>, 6> PAIRINGS = {
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    static constexpr std::array<std::uint16_t, 6> SYMMETRIES_OF = [] {
        std::array<std::uint16_t, 6> of{};
        for (std::size_t k = 0; k < canonical::ALL_AXIS_IMAGES.size(); ++k) {
            for (std::size_t p = 0; p < PAIRINGS.size(); ++p) {
                bool same = true;
                for (std::size_t i = 0; i < 3; ++i) {
                    same = same && static_cast<std::size_t>(
                                       canonical::ALL_AXIS_IMAGES[k][i].from) == PAIRINGS[p][i];
                }
                if (same) of[p] = static_cast<std::uint16_t>(of[p] | 1u << k);
            }
        }
        return of;
    }();
    // apart[i][j]: A's axis i against B's axis j, the worst of the kinds so
    // far. Open cells first: they rule most pairs out on their own.
    std::int32_t apart[3][3] = {};
    std::uint16_t left = 0;
    for (std::size_t kind = 0; kind < 3; ++kind) {
        std::int32_t sums[3][3];
        largestApartByAxes(a.largestLines[kind], b.largestLines[kind], sums);
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) apart[i][j] = std::max(apart[i][j], sums[i][j]);
        }
        // Some one-to-one pairing of the axes keeps every pair within the
        // limit, or none will.
        left = 0;
        for (std::size_t p = 0; p < PAIRINGS.size(); ++p) {
            const auto& to = PAIRINGS[p];
            if (apart[0][to[0]] <= limit && apart[1][to[1]] <= limit && apart[2][to[2]] <= limit) {
                left = static_cast<std::uint16_t>(left | SYMMETRIES_OF[p]);
            }
        }
        if (left == 0) return 0;
    }
    return left;
}

std::array<std::int32_t, 2> endLinesWithin(const NearArea& area, std::size_t axis,
                                           std::int32_t limit) {
    const std::int16_t* counts = area.counts(axis).data();
    const std::int32_t length = area.lines[axis].length;
#if KROVANE_SSE2
    if (limit >= 0 && limit < INT16_MAX) return endLinesInLanes(counts, length, limit);
#endif
    return {linesWithin(counts, length, limit, false, 0, 0),
            linesWithin(counts, length, limit, true, 0, 0)};
}

}  // namespace krovane::near
