#include "near/area.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

#include "support/simd.h"

namespace krovane::near {

namespace {

// A cell of A's scratch grid that is not open.
constexpr std::uint8_t WALL = 0x80;

// An area's extent along the three axes: r, q and s = -q - r.
struct AxialBounds {
    std::int32_t minR = INT32_MAX, maxR = INT32_MIN;
    std::int32_t minQ = INT32_MAX, maxQ = INT32_MIN;
    std::int32_t minS = INT32_MAX, maxS = INT32_MIN;

    void include(canonical::AxialPoint p) {
        minR = std::min(minR, p.r), maxR = std::max(maxR, p.r);
        minQ = std::min(minQ, p.q), maxQ = std::max(maxQ, p.q);
        const std::int32_t s = -p.q - p.r;
        minS = std::min(minS, s), maxS = std::max(maxS, s);
    }
};

// A lower bound on the cells that differ: on every line across one axis,
// the difference of the two areas' open counts. B's lines are seen through
// `negate` and moved by `shift`; stops counting once past `limit`.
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

constexpr std::size_t LANES = AxisLines::LANES;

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

constexpr std::size_t BYTE_LANES = 16;

// A length in lines, padded to whole lanes of a byte each.
std::size_t roundedToBytes(std::int32_t lines) {
    return support::wholeLanes(static_cast<std::size_t>(lines), BYTE_LANES);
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
#else
// The same over counts of a byte each.
std::int32_t excessOver(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += std::abs(a[i] - b[i]) - a[i];
    return sum;
}
#endif

using AxesLargest = std::array<NearArea::LargestLines, 3>;

// sums[i][j]: how far A's axis i and B's axis j are apart, rank by rank:
// however the lines are shifted or reversed, their counts differ by at
// least that much.
void largestApartByAxes(const AxesLargest& x, const AxesLargest& y, std::int32_t (&sums)[3][3]) {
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

collection::CellCode contentsOfA(collection::CellCode contents, CellView view) {
    return view == CellView::Board ? 0 : contents;
}

bool rowMajor(const AreaCell& a, const AreaCell& b) {
    return a.at().r != b.at().r ? a.at().r < b.at().r : a.at().q < b.at().q;
}

}  // namespace

NearArea nearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells) {
    NearArea area;
    fillNearArea(form, cells, area);
    return area;
}

void fillNearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells, NearArea& area, bool largestLines) {
    area.cells.clear();
    area.boxes = area.goals = 0;
    area.widths = {};
    // Room for exactly the open cells, so that a new area is allocated once
    // and holds no slack.
    area.cells.reserve(static_cast<std::size_t>(
        std::count_if(cells.begin(), cells.end(),
                      [](collection::CellCode code) { return collection::isOpen(code); })));
    AxialBounds bounds;
    for (std::int32_t row = 0; row < form.canonicalHeight; ++row) {
        for (std::int32_t column = 0; column < form.canonicalWidth; ++column) {
            const collection::CellCode code = cells[static_cast<std::size_t>(
                canonical::hex::cellIndex(column, row, form.canonicalWidth))];
            if (!collection::isOpen(code)) continue;
            const AreaCell cell{canonical::axialCell(column, row),
                                static_cast<collection::CellCode>(
                                    code & (collection::BOX_BIT | collection::GOAL_BIT))};
            area.cells.push_back(cell);
            area.boxes += collection::hasBox(code) ? 1 : 0;
            area.goals += collection::hasGoal(code) ? 1 : 0;
            bounds.include(cell.at());
        }
    }
    if (!area.cells.empty()) {
        // Line by line, open cells, then boxes, then goals; on the stack for
        // areas of common sizes.
        constexpr std::size_t STACK_LINES = 128;
        std::array<std::int32_t, 3 * STACK_LINES> stackLines;
        std::vector<std::int32_t> heapLines;
        const std::int32_t firsts[3] = {bounds.minQ, bounds.minR, bounds.minS};
        const std::int32_t lasts[3] = {bounds.maxQ, bounds.maxR, bounds.maxS};
        std::size_t total = 0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            AxisLines& lines = area.lines[axis];
            lines.first = firsts[axis];
            lines.length = lasts[axis] - firsts[axis] + 1;
            lines.start = static_cast<std::uint32_t>(total);
            total += lines.padded();
        }
        area.lineCounts.assign(total, 0);
        for (std::int32_t axis = 0; axis < 3; ++axis) {
            AxisLines& lines = area.lines[static_cast<std::size_t>(axis)];
            const auto n = static_cast<std::size_t>(lines.length);
            std::int16_t* counts = area.lineCounts.data() + lines.start;
            for (const AreaCell& cell : area.cells) {
                ++counts[canonical::axisValue(cell.at(), axis) - lines.first];
            }
            lines.least = *std::min_element(counts, counts + n);
            area.widths[static_cast<std::size_t>(axis)] = lasts[axis] - firsts[axis];
            // Boxes and goals line by line, for their largest counts too.
            if (n > STACK_LINES) heapLines.resize(3 * n);
            std::int32_t* const openLines = n > STACK_LINES ? heapLines.data() : stackLines.data();
            std::int32_t* const contentLines = openLines + n;  // boxes, then goals
            std::copy(counts, counts + n, openLines);
            if (largestLines) {
                std::fill(contentLines, contentLines + 2 * n, 0);
                for (const AreaCell& cell : area.cells) {
                    const auto line = static_cast<std::size_t>(
                        canonical::axisValue(cell.at(), axis) - lines.first);
                    contentLines[line] += collection::hasBox(cell.contents()) ? 1 : 0;
                    contentLines[n + line] += collection::hasGoal(cell.contents()) ? 1 : 0;
                }
            }
            const std::span<const std::int32_t> kinds[3] = {
                {openLines, n},
                {contentLines, largestLines ? n : 0},
                {contentLines + (largestLines ? n : 0), largestLines ? n : 0}};
            for (std::size_t kind = 0; kind < 3; ++kind) {
                NearArea::LargestLines& largest =
                    area.largestLines[kind][static_cast<std::size_t>(axis)];
                largest.fill(0);
                for (const std::int32_t count : kinds[kind]) {
                    // Insert into the descending list, dropping the smallest.
                    auto value = static_cast<std::uint8_t>(std::min(count, 255));
                    for (std::uint8_t& slot : largest) {
                        if (value > slot) std::swap(value, slot);
                    }
                }
            }
        }
    }
    std::sort(area.widths.begin(), area.widths.end());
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

canonical::AxialPoint canonicalPlayer(const canonical::CanonicalFields& form) {
    const canonical::hex::CellPosition at =
        canonical::hex::cellPosition(form.canonicalPlayerCell, form.canonicalWidth);
    return canonical::axialCell(at.column, at.row);
}

std::string areaKey(const NearArea& area, CellView view) {
    // Each orientation drawn in its bounding box (rows along r, columns
    // along q), one byte per cell: 0 where not open, else 1 + its contents;
    // the box's height and width lead, big-endian, so that the smallest key
    // has the smallest box and larger boxes need not be drawn.
    std::string best, key;
    for (const canonical::Symmetry symmetry : canonical::ALL_SYMMETRIES) {
        const std::array<canonical::AxisImage, 3> image = canonical::axisImages(symmetry);
        const AxisLines& q = area.lines[static_cast<std::size_t>(image[0].from)];
        const AxisLines& r = area.lines[static_cast<std::size_t>(image[1].from)];
        const std::int32_t width = q.length;
        const std::int32_t height = r.length;
        key.assign({static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                    static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)});
        if (!best.empty() && key.compare(0, 4, best, 0, 4) > 0) continue;
        const std::int32_t firstQ = image[0].negate ? -q.last() : q.first;
        const std::int32_t firstR = image[1].negate ? -r.last() : r.first;
        key.resize(4 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (const AreaCell& cell : area.cells) {
            const canonical::AxialPoint at = symmetry.apply(cell.at());
            key[4 + static_cast<std::size_t>((at.r - firstR) * width + (at.q - firstQ))] =
                static_cast<char>(1 + (viewedContents(cell.contents(), view) >> 5));
        }
        if (best.empty() || key < best) best.swap(key);
    }
    return best;
}

void PlacementSearch::setA(const NearArea& a, std::int32_t limit, CellView view) {
    a_ = &a;
    limit_ = limit;
    view_ = view;
    // Padded by the limit: every placement within it lies inside.
    const std::int32_t pad = std::max(limit, 0);
    const AxisLines& q = a.lines[0];
    const AxisLines& r = a.lines[1];
    gridOrigin_ = {q.first - pad, r.first - pad};
    gridWidth_ = q.length + 2 * pad;
    const std::int32_t height = r.length + 2 * pad;
    gridA_.assign(static_cast<std::size_t>(gridWidth_) * static_cast<std::size_t>(height), WALL);
    for (const AreaCell& cell : a.cells) {
        gridA_[static_cast<std::size_t>((cell.at().r - gridOrigin_.r) * gridWidth_ +
                                        (cell.at().q - gridOrigin_.q))] =
            contentsOfA(cell.contents(), view);
    }
    // A's line counts with zeros around them, room enough for B's longest
    // padded lines at the furthest shift: B has at most `pad` more lines,
    // or no symmetry is tried. Backwards, B's shift adds to the two
    // lengths' difference, so twice the pad lies on either side.
    profileMargin_ = 2 * static_cast<std::size_t>(pad) + LANES;
    const std::size_t margin = profileMargin_;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto length = static_cast<std::size_t>(a.lines[axis].length);
        const std::span<const std::int16_t> counts = a.counts(axis);
        std::vector<std::int16_t>& forward = profileA_[axis][0];
        std::vector<std::int16_t>& backward = profileA_[axis][1];
        forward.assign(3 * margin + length, 0);
        backward.assign(3 * margin + length, 0);
        for (std::size_t line = 0; line < length; ++line) {
            forward[margin + line] = counts[line];
            backward[margin + line] = counts[length - 1 - line];
        }
    }
    endLines(a, limit_, endsA_);
    bytesA_ = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (std::size_t line = 0; line < static_cast<std::size_t>(a.lines[axis].length); ++line) {
            bytesA_ = bytesA_ && a.counts(axis)[line] <= UINT8_MAX;
        }
    }
    if (!bytesA_) return;
    byteMargin_ = 2 * static_cast<std::size_t>(pad) + BYTE_LANES;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto length = static_cast<std::size_t>(a.lines[axis].length);
        for (std::size_t way = 0; way < 2; ++way) {
            const std::vector<std::int16_t>& counts = profileA_[axis][way];
            std::vector<std::uint8_t>& bytes = byteProfileA_[axis][way];
            bytes.assign(3 * byteMargin_ + length, 0);
            for (std::size_t line = 0; line < length; ++line) {
                bytes[byteMargin_ + line] = static_cast<std::uint8_t>(counts[margin + line]);
            }
        }
    }
}

const std::uint8_t* PlacementSearch::bytesOfB(std::size_t axis) {
    if (!bytesOfBMade_) {
        bytesOfBMade_ = true;
        const NearArea& b = *b_;
        std::size_t total = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            byteStartB_[k] = total;
            total += roundedToBytes(b.lines[k].length);
        }
        byteCountsB_.resize(total);
        for (std::size_t k = 0; k < 3; ++k) {
            // Counts come padded to whole eights; a last half of sixteen is
            // zeros. An axis with a line past a byte is packed but never read.
            const std::int16_t* counts = b.counts(k).data();
            const std::size_t padded = b.lines[k].padded();
            std::uint8_t* bytes = byteCountsB_.data() + byteStartB_[k];
            const std::size_t length = roundedToBytes(b.lines[k].length);
#if KROVANE_SSE2
            for (std::size_t i = 0; i < length; i += BYTE_LANES) {
                const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i));
                const __m128i high =
                    i + LANES < padded
                        ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + i + LANES))
                        : _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i),
                                 _mm_packus_epi16(low, high));
            }
#else
            for (std::size_t i = 0; i < length; ++i) {
                const std::int16_t count = i < padded ? counts[i] : 0;
                bytes[i] = static_cast<std::uint8_t>(std::min<std::int16_t>(count, UINT8_MAX));
            }
#endif
        }
    }
    return byteCountsB_.data() + byteStartB_[axis];
}

inline std::int32_t PlacementSearch::Profiles::apartAt(std::int32_t shift) const {
    return open + excessOver(a + offset + step * shift, b, lengthB);
}

std::int32_t PlacementSearch::Profiles::apartInBytes(std::int32_t first, std::int32_t last,
                                                     std::int32_t cap, std::int32_t* out) const {
    const std::int32_t count = last - first + 1;
    std::int32_t least = cap;
#if KROVANE_SSE2
    // Four shifts at a time: their sums are gathered into one register, so
    // that adding A's cells, capping and keeping the least are one step
    // for all four.
    const __m128i capped = _mm_set1_epi32(cap);
    const __m128i openA = _mm_set1_epi32(open);
    __m128i leastSoFar = capped;
    const std::uint8_t* const at = aBytes + offset + step * first;
    const std::ptrdiff_t next = step;
    const std::uint8_t* const linesOfB = bBytes;
    const std::size_t length = lengthBBytes;
    // Most areas have at most sixteen lines an axis: B's are one register,
    // packed from its counts (padded to eight or sixteen).
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstOfB =
        length == BYTE_LANES
            ? _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)),
                               lengthB > LANES
                                   ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + LANES))
                                   : zero)
            : zero;
    const auto excessAt = [&](std::int32_t k) {
        const std::uint8_t* x = at + next * k;
        if (length == BYTE_LANES) {
            const __m128i lineA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
            return _mm_sub_epi64(_mm_sad_epu8(lineA, firstOfB), _mm_sad_epu8(lineA, zero));
        }
        return excessInHalves(x, linesOfB, length);
    };
    std::int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i e0 = excessAt(k), e1 = excessAt(k + 1);
        const __m128i e2 = excessAt(k + 2), e3 = excessAt(k + 3);
        // The low halves of each, two by two, then the high halves added.
        const __m128i first2 =
            _mm_add_epi32(_mm_unpacklo_epi32(e0, e1), _mm_unpackhi_epi32(e0, e1));
        const __m128i second2 =
            _mm_add_epi32(_mm_unpacklo_epi32(e2, e3), _mm_unpackhi_epi32(e2, e3));
        __m128i apart = _mm_add_epi32(_mm_unpacklo_epi64(first2, second2), openA);
        const __m128i over = _mm_cmpgt_epi32(apart, capped);
        apart = _mm_or_si128(_mm_and_si128(over, capped), _mm_andnot_si128(over, apart));
        if (out != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), apart);
        const __m128i less = _mm_cmplt_epi32(apart, leastSoFar);
        leastSoFar = _mm_or_si128(_mm_and_si128(less, apart), _mm_andnot_si128(less, leastSoFar));
    }
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), leastSoFar);
    least = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
    // Fewer than four left (the usual case at small limits): one at a time.
    for (; k < count; ++k) {
        const __m128i excess = excessAt(k);
        const std::int32_t apart = std::min(
            open + _mm_cvtsi128_si32(excess) + _mm_cvtsi128_si32(_mm_srli_si128(excess, 8)), cap);
        if (out != nullptr) out[k] = apart;
        least = std::min(least, apart);
    }
#else
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t apart = std::min(
            open + excessOver(aBytes + offset + step * (first + k), bBytes, lengthBBytes), cap);
        if (out != nullptr) out[k] = apart;
        least = std::min(least, apart);
    }
#endif
    return least;
}

PlacementSearch::Profiles PlacementSearch::profilesOf(std::int32_t axisA, canonical::AxisImage to) {
    const AxisLines& lines = a_->lines[static_cast<std::size_t>(axisA)];
    const AxisLines& other = b_->lines[static_cast<std::size_t>(to.from)];
    const std::int16_t* a =
        profileA_[static_cast<std::size_t>(axisA)][to.negate ? 1 : 0].data() + profileMargin_;
    // B's line k lies on A's line shift + (lengthB - 1 - k) when B is
    // reversed, which is A's line (lengthA - lengthB - shift) + k backwards.
    const std::span<const std::int16_t> b = b_->counts(static_cast<std::size_t>(to.from));
    // B's lines fit in bytes when its largest does (held capped at 255, so
    // a line of exactly 255 takes the wider path). Up to sixteen lines are
    // packed straight from B's counts where they are compared.
    const bool inBytes =
        bytesA_ && b_->largestLines[0][static_cast<std::size_t>(to.from)][0] < UINT8_MAX;
    const bool packedThere = KROVANE_SSE2 && other.length <= static_cast<std::int32_t>(BYTE_LANES);
    const std::uint8_t* bBytes =
        inBytes && !packedThere ? bytesOfB(static_cast<std::size_t>(to.from)) : nullptr;
    const std::uint8_t* aBytes =
        inBytes
            ? byteProfileA_[static_cast<std::size_t>(axisA)][to.negate ? 1 : 0].data() + byteMargin_
            : nullptr;
    return {a,
            b.data(),
            b.size(),
            to.negate ? lines.length - other.length : 0,
            to.negate ? -1 : 1,
            a_->open(),
            aBytes,
            bBytes,
            aBytes == nullptr ? 0 : roundedToBytes(other.length),
            lines.length,
            other.length,
            b_->open(),
            lines.least,
            other.least,
            {endsA_[static_cast<std::size_t>(axisA)][to.negate ? 1 : 0],
             endsA_[static_cast<std::size_t>(axisA)][to.negate ? 0 : 1]},
            endsB_[static_cast<std::size_t>(to.from)]};
}

namespace {

// The most of `counts`' lines, from the first or from the last, whose
// cells come to at most `limit`, going on from `lines` of them holding
// `cells`.
std::int32_t linesWithin(const std::int16_t* counts, std::int32_t length, std::int32_t limit,
                         bool fromLast, std::int32_t lines, std::int32_t cells) {
    for (; lines < length; ++lines) {
        cells += counts[fromLast ? length - 1 - lines : lines];
        if (cells > limit) return lines;
    }
    return PlacementSearch::EVERY_LINE;
}

}  // namespace

void PlacementSearch::endLines(const NearArea& area, std::int32_t limit, EndLines& ends) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::int16_t* counts = area.counts(axis).data();
        const std::int32_t length = area.lines[axis].length;
#if KROVANE_SSE2
        // Eight lines from each end summed at once (counts come padded to
        // whole eights), saturating: a line holds at most 4,096 cells.
        const __m128i most = _mm_set1_epi16(static_cast<std::int16_t>(limit));
        __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts));
        first = _mm_adds_epi16(first, _mm_slli_si128(first, 2));
        first = _mm_adds_epi16(first, _mm_slli_si128(first, 4));
        first = _mm_adds_epi16(first, _mm_slli_si128(first, 8));
        // The first line whose sum passes the limit.
        const auto over = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(first, most)));
        ends[axis][0] = over != 0 ? std::countr_zero(over) / 2
                        : length <= 8
                            ? EVERY_LINE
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
        const auto overLast =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(last, most))) &
            ((1u << (2 * (top + 1))) - 1);
        ends[axis][1] = overLast != 0 ? top - (std::bit_width(overLast) - 1) / 2
                        : length <= 8
                            ? EVERY_LINE
                            : linesWithin(counts, length, limit, true, 8,
                                          static_cast<std::uint16_t>(_mm_cvtsi128_si32(last)));
#else
        ends[axis][0] = linesWithin(counts, length, limit, false, 0, 0);
        ends[axis][1] = linesWithin(counts, length, limit, true, 0, 0);
#endif
    }
}

PlacementSearch::Profiles::Shifts PlacementSearch::Profiles::within(std::int32_t limit,
                                                                    std::int32_t reach) const {
    const std::int32_t longer = linesB - linesA;
    // Where every line holds a cell, each line only one side covers adds at
    // least one: |shift| lines at the start and |shift + longer| at the end
    // while the two overlap; when they do not, every cell differs, which
    // is more than `limit` unless the areas are tiny.
    Shifts range{-reach, reach};
    if (leastA >= 1 && leastB >= 1 && open + openB > limit) {
        if (std::abs(longer) > limit) return {1, 0};
        const std::int32_t slack = (limit - std::abs(longer)) / 2;
        range = {std::max(-reach, std::min(0, -longer) - slack),
                 std::min(reach, std::max(0, -longer) + slack)};
    }
    // The lines at the ends mostly hold more than one cell: B's first line
    // may lie past A's first by as many of A's first lines as stay within
    // the limit, or before it by as many of B's, and the same at the last.
    const std::int32_t fromFirst = std::max(-endsB[0], -longer - endsA[1]);
    const std::int32_t toFirst = std::min(endsA[0], -longer + endsB[1]);
    const std::int32_t fromShift = step > 0 ? fromFirst - offset : offset - toFirst;
    const std::int32_t toShift = step > 0 ? toFirst - offset : offset - fromFirst;
    return {std::max(range.first, fromShift), std::min(range.last, toShift)};
}

inline std::int32_t PlacementSearch::layCell(const AreaCell& cell) const {
    const auto coordinate = [](canonical::AxisImage to, const std::int32_t(&axes)[3]) {
        const std::int32_t value = axes[static_cast<std::size_t>(to.from)];
        return to.negate ? -value : value;
    };
    const canonical::AxialPoint p = cell.at();
    const std::int32_t axes[3] = {p.q, p.r, -p.q - p.r};
    const std::int32_t at =
        coordinate(layImage_[1], axes) * gridWidth_ + coordinate(layImage_[0], axes);
    return at * 4 + (viewedContents(cell.contents(), view_) >> 5);
}

// The differing cells at one offset, or limit + 1 once past the limit.
// B's cells are laid as the count first reaches them: most placements are
// given up after a part of them.
std::int32_t PlacementSearch::countAt(canonical::AxialPoint offset, std::int32_t openA,
                                      std::int32_t limit) {
    const std::vector<AreaCell>& cells = b_->cells;
    const auto size = static_cast<std::int32_t>(cells.size());
    // A's cells that no cell of B can cover differ whatever happens.
    std::int32_t differing = std::max(0, openA - size);
    std::int32_t matched = 0;
    const std::int32_t shift = (offset.r - gridOrigin_.r) * gridWidth_ + (offset.q - gridOrigin_.q);
    const std::uint8_t* const grid = gridA_.data();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i == laid_) {
            placed_[i] = layCell(cells[i]);
            ++laid_;
        }
        const std::int32_t cell = placed_[i];
        const std::uint8_t underA = grid[static_cast<std::size_t>((cell >> 2) + shift)];
        if (underA == WALL) {
            ++differing;
        } else {
            ++matched;
            if (underA != static_cast<collection::CellCode>((cell & 3) << 5)) ++differing;
        }
        if (differing > limit) return limit + 1;
    }
    // The first term counted A's uncovered cells in advance; count the rest.
    differing += openA - matched - std::max(0, openA - size);
    return std::min(differing, limit + 1);
}

void PlacementSearch::startLaying(const std::array<canonical::AxisImage, 3>& image) {
    placed_.resize(b_->cells.size());
    layImage_ = image;
    laid_ = 0;
}

bool PlacementSearch::closestTo(const NearArea& b, ClosestPlacement& found,
                                std::uint16_t symmetries) {
    const NearArea& a = *a_;
    if (a.cells.empty() || b.cells.empty() || limit_ < 0) return false;
    b_ = &b;
    bytesOfBMade_ = false;
    endLines(b, limit_, endsB_);
    // Placements at most this far apart are still of interest: at first the
    // limit, then one less than the best found.
    std::int32_t within = limit_;
    // Shifts are looked at up to the limit either way, B's first lines
    // lined up with A's at shift 0.
    const std::int32_t reach = limit_;
    const auto slot = [reach](std::int32_t shift) {
        return static_cast<std::size_t>(shift + reach);
    };
    // A's axes against B's by their largest open line counts: a bound for
    // every shift, either way round.
    std::int32_t largest[3][3];
    largestApartByAxes(a.largestLines[0], b.largestLines[0], largest);
    // Each of B's axes, either way round, against each of A's: the least
    // distance of their lines at any shift within reach (reach + 1 where
    // surely further), worked out when first asked. A symmetry is ruled out
    // when one of the axes it pairs is further apart than `within` at every
    // shift; A's first axis alone meets all six images in the twelve
    // symmetries.
    std::int32_t least[3][3][2];
    for (auto& byAxis : least) {
        for (auto& byWay : byAxis) byWay[0] = byWay[1] = -1;
    }
    // The shifts each pairing is compared at.
    const auto shiftsOf = [&](const Profiles& profiles) { return profiles.within(reach, reach); };
    const auto leastApart = [&](std::int32_t i, canonical::AxisImage to) {
        std::int32_t& known = least[i][to.from][to.negate ? 1 : 0];
        if (known >= 0) return known;
        known = reach + 1;
        if (std::abs(a.lines[static_cast<std::size_t>(i)].length -
                     b.lines[static_cast<std::size_t>(to.from)].length) > reach ||
            largest[i][to.from] > reach) {
            return known;
        }
        const Profiles profiles = profilesOf(i, to);
        const Profiles::Shifts range = shiftsOf(profiles);
        if (range.first > range.last) return known;
        shiftsCompared_[profiles.aBytes != nullptr ? 1 : 0] +=
            static_cast<std::uint64_t>(range.last - range.first + 1);
        if (profiles.aBytes != nullptr) {
            known = profiles.apartInBytes(range.first, range.last, reach + 1, nullptr);
            return known;
        }
        for (std::int32_t shift = range.first; shift <= range.last; ++shift) {
            known = std::min(known, std::min(profiles.apartAt(shift), reach + 1));
        }
        return known;
    };
    // The same shift by shift, for the few pairings of a symmetry that no
    // pairing rules out: worked out again then, rather than kept for all,
    // with the shifts compared (the rest are further than reach).
    std::uint32_t tabled = 0;  // by pairing
    std::array<Profiles::Shifts, 18> tabledShifts;
    const auto pairingOf = [](std::int32_t i, canonical::AxisImage to) {
        return static_cast<std::size_t>(6 * i + 2 * to.from + (to.negate ? 1 : 0));
    };
    const auto apartByShift = [&](std::int32_t i,
                                  canonical::AxisImage to) -> const std::vector<std::int32_t>& {
        const std::size_t pairing = pairingOf(i, to);
        std::vector<std::int32_t>& apart = imageApart_[pairing];
        if ((tabled >> pairing & 1u) != 0) return apart;
        tabled |= 1u << pairing;
        apart.assign(2 * static_cast<std::size_t>(reach) + 1, reach + 1);
        tabledShifts[pairing] = {1, 0};
        if (leastApart(i, to) > reach) return apart;
        const Profiles profiles = profilesOf(i, to);
        const Profiles::Shifts range = shiftsOf(profiles);
        tabledShifts[pairing] = range;
        if (profiles.aBytes != nullptr) {
            profiles.apartInBytes(range.first, range.last, reach + 1, &apart[slot(range.first)]);
            return apart;
        }
        for (std::int32_t shift = range.first; shift <= range.last; ++shift) {
            apart[slot(shift)] = std::min(profiles.apartAt(shift), reach + 1);
        }
        return apart;
    };
    const AxisLines& linesQ = a.lines[0];
    const AxisLines& linesR = a.lines[1];
    const AxisLines& linesS = a.lines[2];
    bool any = false;
    for (std::size_t k = 0; k < canonical::ALL_SYMMETRIES.size(); ++k) {
        if ((symmetries >> k & 1u) == 0) continue;
        const canonical::Symmetry symmetry = canonical::ALL_SYMMETRIES[k];
        const std::array<canonical::AxisImage, 3>& image = canonical::ALL_AXIS_IMAGES[k];
        if (leastApart(0, image[0]) > within || leastApart(1, image[1]) > within ||
            leastApart(2, image[2]) > within) {
            continue;
        }
        const std::vector<std::int32_t>& apartQ = apartByShift(0, image[0]);
        const std::vector<std::int32_t>& apartR = apartByShift(1, image[1]);
        const std::vector<std::int32_t>& apartSWithin = apartByShift(2, image[2]);
        const AxisLines& q = b.lines[static_cast<std::size_t>(image[0].from)];
        const AxisLines& r = b.lines[static_cast<std::size_t>(image[1].from)];
        const AxisLines& s = b.lines[static_cast<std::size_t>(image[2].from)];
        // Shifts that line B's first lines up with A's, give or take `within`.
        const std::int32_t baseQ = linesQ.first - (image[0].negate ? -q.last() : q.first);
        const std::int32_t baseR = linesR.first - (image[1].negate ? -r.last() : r.first);
        const std::int32_t baseS = linesS.first - (image[2].negate ? -s.last() : s.first);
        const auto apartS = [&](std::int32_t shift) {
            // Further out, B's lines overhang A's by more than `reach`.
            if (shift >= -reach && shift <= reach) return apartSWithin[slot(shift)];
            return linesApart(a, 2, b, static_cast<std::size_t>(image[2].from), image[2].negate,
                              shift + baseS, within);
        };
        // The shifts of q and r that are close enough, in order: only their
        // pairs are placements to try.
        const std::vector<std::int32_t>* apartQR[2] = {&apartQ, &apartR};
        for (std::size_t axis = 0; axis < 2; ++axis) {
            closeShifts_[axis].clear();
            const Profiles::Shifts compared =
                tabledShifts[pairingOf(static_cast<std::int32_t>(axis), image[axis])];
            for (std::int32_t shift = std::max(-within, compared.first);
                 shift <= std::min(within, compared.last); ++shift) {
                if ((*apartQR[axis])[slot(shift)] <= within) closeShifts_[axis].push_back(shift);
            }
        }
        bool placed = false;
        for (const std::int32_t shiftR : closeShifts_[1]) {
            if (shiftR < -within || shiftR > within || apartR[slot(shiftR)] > within) continue;
            const std::int32_t dr = baseR + shiftR;
            for (const std::int32_t shiftQ : closeShifts_[0]) {
                if (shiftQ > within) break;
                const std::int32_t dq = baseQ + shiftQ;
                if (shiftQ < -within || apartQ[slot(shiftQ)] > within ||
                    apartS(-dq - dr - baseS) > within) {
                    continue;
                }
                if (!placed) startLaying(image);
                placed = true;
                ++compared_;
                const std::int32_t count = countAt({dq, dr}, a.open(), within);
                if (count > within) continue;
                if (collect_ != nullptr) {
                    collect_->push_back({{symmetry, {dq, dr}}, {count, 0, 0}});
                    continue;
                }
                found.placement = {symmetry, {dq, dr}};
                any = true;
                within = count - 1;
                if (within < 0) break;
            }
            if (within < 0) break;
        }
        if (within < 0) break;
    }
    b_ = nullptr;
    if (any) found.differences = compareAt(a, b, found.placement, view_);
    return any;
}

std::int32_t indexOfCell(const NearArea& area, canonical::AxialPoint p) {
    const AreaCell cell{p, 0};
    const auto at = std::lower_bound(area.cells.begin(), area.cells.end(), cell, rowMajor);
    return at != area.cells.end() && at->at() == cell.at()
               ? static_cast<std::int32_t>(at - area.cells.begin())
               : -1;
}

std::vector<Placement> boardPlacements(const NearArea& a, const NearArea& b, bool firstOnly) {
    std::vector<Placement> found;
    if (a.cells.size() != b.cells.size() || a.cells.empty()) return found;
    for (const canonical::Symmetry symmetry : canonical::ALL_SYMMETRIES) {
        // The turned cells' first, row by row, must lie on A's first; that
        // fixes the shift, and every other cell is looked up in A's (which
        // lie row by row), so a wrong symmetry fails at its first stray cell.
        canonical::AxialPoint first = symmetry.apply(b.cells[0].at());
        for (const AreaCell& cell : b.cells) {
            const canonical::AxialPoint p = symmetry.apply(cell.at());
            if (p.r < first.r || (p.r == first.r && p.q < first.q)) first = p;
        }
        const Placement placement{symmetry,
                                  {a.cells[0].at().q - first.q, a.cells[0].at().r - first.r}};
        bool equal = true;
        for (std::size_t i = 0; i < b.cells.size() && equal; ++i) {
            equal = indexOfCell(a, placement.apply(b.cells[i].at())) >= 0;
        }
        if (!equal) continue;
        found.push_back(placement);
        if (firstOnly) break;
    }
    return found;
}

Placement composePlacements(const Placement& second, const Placement& first) {
    const canonical::AxialPoint moved = second.symmetry.apply(first.offset);
    return {second.symmetry.after(first.symmetry),
            {moved.q + second.offset.q, moved.r + second.offset.r}};
}

Placement inversePlacement(const Placement& placement) {
    const canonical::Symmetry inverse = placement.symmetry.inverse();
    const canonical::AxialPoint back = inverse.apply(placement.offset);
    return {inverse, {-back.q, -back.r}};
}

CellDifferences compareAt(const NearArea& a, const NearArea& b, const Placement& placement,
                          CellView view, std::vector<canonical::AxialPoint>* marks) {
    // A's cells lie row by row already, as nearArea lists them.
    const std::vector<AreaCell>& cellsA = a.cells;
    std::vector<bool> covered(cellsA.size(), false);
    CellDifferences differences;
    for (const AreaCell& cell : b.cells) {
        const AreaCell at{placement.apply(cell.at()), viewedContents(cell.contents(), view)};
        const std::int32_t match = indexOfCell(a, at.at());
        if (match < 0) {
            ++differences.walls;
            if (marks != nullptr) marks->push_back(at.at());
            continue;
        }
        covered[static_cast<std::size_t>(match)] = true;
        const collection::CellCode contentsA =
            contentsOfA(cellsA[static_cast<std::size_t>(match)].contents(), view);
        if (contentsA == at.contents()) continue;
        if (((contentsA ^ at.contents()) & collection::BOX_BIT) != 0) {
            ++differences.boxes;
        } else {
            ++differences.goals;
        }
        if (marks != nullptr) marks->push_back(at.at());
    }
    for (std::size_t i = 0; i < cellsA.size(); ++i) {
        if (covered[i]) continue;
        ++differences.walls;
        if (marks != nullptr) marks->push_back(cellsA[i].at());
    }
    return differences;
}

}  // namespace krovane::near
