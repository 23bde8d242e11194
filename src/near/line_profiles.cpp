#include "near/line_profiles.h"

#include <algorithm>
#include <cstdlib>

#include "support/simd.h"

namespace krovane::near {

namespace {

// Unused by the scalar loops, which clang tells.
[[maybe_unused]] constexpr std::size_t LANES = LineProfiles::LANES;
[[maybe_unused]] constexpr std::size_t BYTE_LANES = LineProfiles::BYTE_LANES;

// Over B's lines: the sum of |a - b| - a. Added to A's open cells it gives
// the two profiles' distance, A's lines that B leaves uncovered included,
// in one pass over B's lines alone (zeros in B's padding add nothing).
std::int32_t excessOver(const std::int16_t* a, const std::int16_t* b, std::size_t length) {
    std::int32_t sum = 0;
#if KROVANE_SSE2
    const __m128i ones = _mm_set1_epi16(1);
    __m128i total = _mm_setzero_si128();
    for (std::size_t i = 0; i < length; i += LANES) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i d = _mm_sub_epi16(x, y);
        const __m128i abs = _mm_max_epi16(d, _mm_sub_epi16(_mm_setzero_si128(), d));
        total = _mm_add_epi32(total, _mm_madd_epi16(_mm_sub_epi16(abs, x), ones));
    }
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4E));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0xB1));
    sum = _mm_cvtsi128_si32(total);
#else
    for (std::size_t i = 0; i < length; ++i) sum += std::abs(a[i] - b[i]) - a[i];
#endif
    return sum;
}

#if KROVANE_SSE2
// The same over counts of a byte each, `length` a whole number of sixteens,
// in the two halves of a register: a sum of absolute differences is one
// instruction, and so is the sum of A's counts it takes off.
__m128i excessInHalves(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
    const __m128i zero = _mm_setzero_si128();
    __m128i excess = zero;
    for (std::size_t i = 0; i < length; i += BYTE_LANES) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        excess = _mm_add_epi64(excess, _mm_sub_epi64(_mm_sad_epu8(x, y), _mm_sad_epu8(x, zero)));
    }
    return excess;
}

// A's lines at successive shifts against B's, a byte a line: each shift's
// excess in the two halves of a register. Most areas have at most sixteen
// lines an axis: B's are then one register, packed from its counts (padded
// to eight or sixteen).
class ByteExcess {
  public:
    ByteExcess(const LineProfiles& profiles, std::int32_t first)
        : at_(profiles.aBytes + profiles.offset + profiles.step * first),
          next_(profiles.step),
          linesOfB_(profiles.bBytes),
          length_(profiles.lengthBBytes),
          firstOfB_(length_ == BYTE_LANES ? packed(profiles.b, profiles.lengthB)
                                          : _mm_setzero_si128()) {}

    // The excess at the shift `k` past the first.
    __m128i at(std::int32_t k) const {
        const std::uint8_t* x = at_ + next_ * k;
        if (length_ == BYTE_LANES) {
            const __m128i lineA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
            return _mm_sub_epi64(_mm_sad_epu8(lineA, firstOfB_),
                                 _mm_sad_epu8(lineA, _mm_setzero_si128()));
        }
        return excessInHalves(x, linesOfB_, length_);
    }

  private:
    // Sixteen 16-bit counts (the second eight zeros beyond `padded`) a byte each.
    static __m128i packed(const std::int16_t* counts, std::size_t padded) {
        return _mm_packus_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts)),
            padded > LANES ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + LANES))
                           : _mm_setzero_si128());
    }

    const std::uint8_t* at_;
    std::ptrdiff_t next_;
    const std::uint8_t* linesOfB_;
    std::size_t length_;
    __m128i firstOfB_;
};

// Four shifts' distances from their excesses, gathered into one register:
// the low halves two by two, then the high halves added, then A's open
// cells; each at most `capped`.
__m128i fourApart(const ByteExcess& excess, std::int32_t k, __m128i openA, __m128i capped) {
    const __m128i e0 = excess.at(k), e1 = excess.at(k + 1);
    const __m128i e2 = excess.at(k + 2), e3 = excess.at(k + 3);
    const __m128i first2 = _mm_add_epi32(_mm_unpacklo_epi32(e0, e1), _mm_unpackhi_epi32(e0, e1));
    const __m128i second2 = _mm_add_epi32(_mm_unpacklo_epi32(e2, e3), _mm_unpackhi_epi32(e2, e3));
    const __m128i apart = _mm_add_epi32(_mm_unpacklo_epi64(first2, second2), openA);
    const __m128i over = _mm_cmpgt_epi32(apart, capped);
    return _mm_or_si128(_mm_and_si128(over, capped), _mm_andnot_si128(over, apart));
}

// The lesser of each lane of two registers.
__m128i lesserLanes(__m128i x, __m128i y) {
    const __m128i less = _mm_cmplt_epi32(x, y);
    return _mm_or_si128(_mm_and_si128(less, x), _mm_andnot_si128(less, y));
}

// The least of a register's four lanes.
std::int32_t leastLane(__m128i lanes) {
    alignas(16) std::int32_t values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), lanes);
    return std::min(std::min(values[0], values[1]), std::min(values[2], values[3]));
}
#else
// The same over counts of a byte each.
std::int32_t excessOver(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += std::abs(a[i] - b[i]) - a[i];
    return sum;
}
#endif

}  // namespace

inline std::int32_t LineProfiles::apartAt(std::int32_t shift) const {
    return open + excessOver(a + offset + step * shift, b, lengthB);
}

std::int32_t LineProfiles::apartInBytes(std::int32_t first, std::int32_t last, std::int32_t cap,
                                        std::int32_t* out) const {
    const std::int32_t count = last - first + 1;
#if KROVANE_SSE2
    // Four shifts at a time: adding A's cells, capping and keeping the
    // least are one step for all four.
    const ByteExcess excess(*this, first);
    const __m128i capped = _mm_set1_epi32(cap);
    const __m128i openA = _mm_set1_epi32(open);
    __m128i leastSoFar = capped;
    std::int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i apart = fourApart(excess, k, openA, capped);
        if (out != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), apart);
        leastSoFar = lesserLanes(apart, leastSoFar);
    }
    std::int32_t least = leastLane(leastSoFar);
    // Fewer than four left (the usual case at small limits): one at a time.
    for (; k < count; ++k) {
        const __m128i halves = excess.at(k);
        const std::int32_t apart = std::min(
            open + _mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)), cap);
        if (out != nullptr) out[k] = apart;
        least = std::min(least, apart);
    }
#else
    std::int32_t least = cap;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t apart = std::min(
            open + excessOver(aBytes + offset + step * (first + k), bBytes, lengthBBytes), cap);
        if (out != nullptr) out[k] = apart;
        least = std::min(least, apart);
    }
#endif
    return least;
}

std::int32_t LineProfiles::apartOver(ShiftRange shifts, std::int32_t cap, std::int32_t* out) const {
    if (inBytes()) return apartInBytes(shifts.first, shifts.last, cap, out);
    std::int32_t least = cap;
    for (std::int32_t shift = shifts.first; shift <= shifts.last; ++shift) {
        const std::int32_t apart = std::min(apartAt(shift), cap);
        if (out != nullptr) out[shift - shifts.first] = apart;
        least = std::min(least, apart);
    }
    return least;
}

ShiftRange LineProfiles::within(std::int32_t limit, std::int32_t reach) const {
    const std::int32_t longer = linesB - linesA;
    // Where every line holds a cell, each line only one side covers adds at
    // least one: |shift| lines at the start and |shift + longer| at the end
    // while the two overlap; when they do not, every cell differs, which
    // is more than `limit` unless the areas are tiny.
    ShiftRange range{-reach, reach};
    if (leastA >= 1 && leastB >= 1 && open + openB > limit) {
        if (std::abs(longer) > limit) return {1, 0};
        const std::int32_t slack = (limit - std::abs(longer)) / 2;
        range = {std::max(-reach, std::min(0, -longer) - slack),
                 std::min(reach, std::max(0, -longer) + slack)};
    }
    // The lines at the ends mostly hold more than one cell: the shifts of
    // B's first line past A's first that uncover no more of them than stay
    // within the limit, as shifts of B along A as laid.
    const ShiftRange byEnds = shiftsByEnds(endsA, endsB, linesA, linesB);
    const std::int32_t fromShift = step > 0 ? byEnds.first - offset : offset - byEnds.last;
    const std::int32_t toShift = step > 0 ? byEnds.last - offset : offset - byEnds.first;
    return {std::max(range.first, fromShift), std::min(range.last, toShift)};
}

void countsInBytes(std::span<const std::int16_t> counts, std::int32_t lines, std::uint8_t* bytes) {
    const std::int16_t* from = counts.data();
    const std::size_t padded = counts.size();
    const std::size_t length = LineProfiles::bytesFor(lines);
    // Counts come padded to whole eights; a last half of sixteen is zeros.
#if KROVANE_SSE2
    for (std::size_t i = 0; i < length; i += BYTE_LANES) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i high =
            i + LANES < padded ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + LANES))
                               : _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(low, high));
    }
#else
    for (std::size_t i = 0; i < length; ++i) {
        const std::int16_t count = i < padded ? from[i] : 0;
        bytes[i] = static_cast<std::uint8_t>(std::min<std::int16_t>(count, UINT8_MAX));
    }
#endif
}

std::int32_t linesApart(const NearArea& areaA, std::size_t axisA, const NearArea& areaB,
                        std::size_t axisB, bool negate, std::int32_t shift, std::int32_t limit) {
    const AxisLines& a = areaA.lines[axisA];
    const AxisLines& b = areaB.lines[axisB];
    const std::span<const std::int16_t> countsA = areaA.counts(axisA);
    const std::span<const std::int16_t> countsB = areaB.counts(axisB);
    const std::int32_t firstB = (negate ? -b.last() : b.first) + shift;
    const std::int32_t lastB = (negate ? -b.first : b.last()) + shift;
    const auto countB = [&](std::int32_t line) {
        if (line < firstB || line > lastB) return 0;
        const std::int32_t source = negate ? -(line - shift) : line - shift;
        return static_cast<std::int32_t>(countsB[static_cast<std::size_t>(source - b.first)]);
    };
    std::int32_t apart = 0;
    for (std::int32_t line = std::min(a.first, firstB); line <= std::max(a.last(), lastB); ++line) {
        const std::int32_t countA =
            line < a.first || line > a.last()
                ? 0
                : static_cast<std::int32_t>(countsA[static_cast<std::size_t>(line - a.first)]);
        apart += std::abs(countA - countB(line));
        if (apart > limit) break;
    }
    return apart;
}

}  // namespace krovane::near
