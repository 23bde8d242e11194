#include "near/contents.h"

#include <algorithm>
#include <cstdlib>

#include "near/line_bounds.h"
#include "near/placement_search.h"
#include "support/simd.h"

#if KROVANE_SSE2
#include <emmintrin.h>
#endif

namespace krovane::near {

namespace {

// Over one block of sixteen lines, the sum of the largest of the three
// differences (open cells, boxes, goals) line by line. Each kind's bytes
// lie `strideA` and `strideB` apart.
std::int32_t blockApart(const std::uint8_t* a, std::size_t strideA, const std::uint8_t* b,
                        std::size_t strideB) {
#if KROVANE_SSE2
    const auto apart = [](const std::uint8_t* x, const std::uint8_t* y) {
        const __m128i vx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
        const __m128i vy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
        return _mm_or_si128(_mm_subs_epu8(vx, vy), _mm_subs_epu8(vy, vx));
    };
    const __m128i most = _mm_max_epu8(_mm_max_epu8(apart(a, b), apart(a + strideA, b + strideB)),
                                      apart(a + 2 * strideA, b + 2 * strideB));
    const __m128i sums = _mm_sad_epu8(most, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
#else
    std::int32_t sum = 0;
    for (std::size_t line = 0; line < LineContents::BLOCK; ++line) {
        std::int32_t most = 0;
        for (std::size_t kind = 0; kind < 3; ++kind) {
            most = std::max(most, std::abs(a[kind * strideA + line] - b[kind * strideB + line]));
        }
        sum += most;
    }
    return sum;
#endif
}

// The symmetries that lay B's axis j on A's first, either way round (bit
// 2j + way), by place in ALL_SYMMETRIES.
constexpr std::array<std::uint16_t, 6> FIRST_AXIS_PAIRED = [] {
    std::array<std::uint16_t, 6> paired{};
    for (std::size_t k = 0; k < canonical::ALL_AXIS_IMAGES.size(); ++k) {
        const canonical::AxisImage image = canonical::ALL_AXIS_IMAGES[k][0];
        std::uint16_t& bits =
            paired[2 * static_cast<std::size_t>(image.from) + (image.negate ? 1 : 0)];
        bits = static_cast<std::uint16_t>(bits | 1u << k);
    }
    return paired;
}();

}  // namespace

LineContents::LineContents(std::span<const NearArea> areas, std::int32_t limit)
    : start_(3 * areas.size(), NONE), ends_(3 * areas.size()) {
    std::size_t total = 0;
    for (std::size_t at = 0; at < areas.size(); ++at) {
        const NearArea& area = areas[at];
        if (area.cells.empty()) continue;
        const auto most = std::max_element(area.lineCounts.begin(), area.lineCounts.end());
        if (*most > 255) continue;
        std::size_t size = 0;
        for (const AxisLines& lines : area.lines) size += 3 * padded(lines.length);
        // Places are 32-bit: a library too large for them leaves the rest
        // of its areas to the other bounds.
        if (total + size > NONE) continue;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            start_[3 * at + axis] = static_cast<std::uint32_t>(total);
            const std::size_t length = padded(area.lines[axis].length);
            widest_ = std::max(widest_, length);
            total += 3 * length;
        }
    }
    bytes_.assign(total, 0);
    for (std::size_t at = 0; at < areas.size(); ++at) {
        if (!has(at)) continue;
        const NearArea& area = areas[at];
        for (std::size_t axis = 0; axis < 3; ++axis) {
            std::uint8_t* open = bytes_.data() + start_[3 * at + axis];
            const std::size_t length = padded(area.lines[axis].length);
            const std::int32_t first = area.lines[axis].first;
            for (const AreaCell& cell : area.cells) {
                const auto line = static_cast<std::size_t>(
                    canonical::axisValue(cell.at(), static_cast<std::int32_t>(axis)) - first);
                ++open[line];
                open[length + line] += collection::hasBox(cell.contents()) ? 1 : 0;
                open[2 * length + line] += collection::hasGoal(cell.contents()) ? 1 : 0;
            }
            ends_[3 * at + axis] = endLinesWithin(area, axis, limit);
        }
    }
}

void ContentBound::setA(const LineContents& contents, std::size_t at, const NearArea& a,
                        std::int32_t limit) {
    contents_ = &contents;
    limit_ = limit;
    usable_ = contents.has(at);
    if (!usable_) return;
    open_ = a.open();
    // B's lines reach at most its padded length past either end of A's, and
    // a B with more than `limit` lines more than A's axis is past the limit
    // (each line holds a cell): the margin is as wide as the Bs compared,
    // not as the widest area of the library.
    std::int32_t longest = 0;
    for (const AxisLines& lines : a.lines) longest = std::max(longest, lines.length);
    const auto reach = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{longest} + limit, PlacementSearch::EVERY_LINE));
    margin_ = std::min(contents.widest(), LineContents::padded(reach));
    rowLength_ = 2 * margin_ + LineContents::padded(longest);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::int32_t length = a.lines[axis].length;
        const auto n = static_cast<std::size_t>(length);
        lengths_[axis] = length;
        const std::uint8_t* counts = contents.of(at, axis);
        const std::size_t stride = LineContents::padded(length);
        for (std::size_t way = 0; way < 2; ++way) {
            std::vector<std::uint8_t>& row = rows_[axis][way];
            row.assign(3 * rowLength_, 0);
            std::vector<std::int32_t>& before = before_[axis][way];
            before.assign(n + 1, 0);
            for (std::size_t line = 0; line < n; ++line) {
                const std::size_t from = way == 0 ? line : n - 1 - line;
                for (std::size_t kind = 0; kind < 3; ++kind) {
                    row[kind * rowLength_ + margin_ + line] = counts[kind * stride + from];
                }
                before[line + 1] = before[line] + counts[from];
            }
            // For B of one block, by shift from -margin_ on.
            std::vector<std::int32_t>& outside = outside_[axis][way];
            outside.resize(margin_ + n + 1);
            for (std::int32_t shift = -static_cast<std::int32_t>(margin_); shift <= length;
                 ++shift) {
                const auto block = static_cast<std::int32_t>(LineContents::BLOCK);
                outside[static_cast<std::size_t>(shift) + margin_] =
                    open_ + before[static_cast<std::size_t>(std::clamp(shift, 0, length))] -
                    before[static_cast<std::size_t>(std::clamp(shift + block, 0, length))];
            }
        }
        const std::array<std::int32_t, 2> ends = endLinesWithin(a, axis, limit);
        endsA_[axis] = {ends, {ends[1], ends[0]}};
    }
}

bool ContentBound::axesMeet(std::size_t axisA, bool backwards, std::size_t axisB,
                            const NearArea& b) {
    const std::uint8_t* rowA = rows_[axisA][backwards ? 1 : 0].data();
    const std::vector<std::int32_t>& before = before_[axisA][backwards ? 1 : 0];
    const std::int32_t linesA = lengths_[axisA];
    const std::int32_t linesB = b.lines[axisB].length;
    if (linesB > linesA + limit_) return false;
    const std::size_t strideB = LineContents::padded(linesB);
    const auto spanB = static_cast<std::int32_t>(strideB);
    const std::uint8_t* countsB = contents_->of(atB_, axisB);
    // B's first line `shift` lines past A's. A shift that leaves more lines
    // of either uncovered, at either end, than the limit's worth of cells
    // is past it already.
    const std::array<std::int32_t, 2> endsA = endsA_[axisA][backwards ? 1 : 0];
    const std::array<std::int32_t, 2> endsB = contents_->ends(atB_, axisB);
    const auto [first, last] = shiftsByEnds(endsA, endsB, linesA, linesB);
    if (strideB == LineContents::BLOCK) {
        // One block: A's lines outside it are looked up by shift.
        const std::int32_t* outside = outside_[axisA][backwards ? 1 : 0].data() + margin_;
        const std::uint8_t* a = rowA + margin_;
        for (std::int32_t shift = first; shift <= last; ++shift) {
            if (outside[shift] + blockApart(a + shift, rowLength_, countsB, strideB) <= limit_) {
                return true;
            }
        }
        return false;
    }
    for (std::int32_t shift = first; shift <= last; ++shift) {
        // A's lines outside B's blocks differ by all their open cells.
        const std::int32_t from = std::clamp(shift, 0, linesA);
        const std::int32_t to = std::clamp(shift + spanB, 0, linesA);
        std::int32_t apart =
            before[static_cast<std::size_t>(from)] + open_ - before[static_cast<std::size_t>(to)];
        for (std::size_t block = 0; block < strideB && apart <= limit_;
             block += LineContents::BLOCK) {
            const std::uint8_t* a = rowA + static_cast<std::ptrdiff_t>(margin_) + shift +
                                    static_cast<std::ptrdiff_t>(block);
            apart += blockApart(a, rowLength_, countsB + block, strideB);
        }
        if (apart <= limit_) return true;
    }
    return false;
}

std::uint16_t ContentBound::symmetriesLeft(std::size_t at, const NearArea& b,
                                           std::uint16_t symmetries) {
    if (!usable_ || !contents_->has(at)) return symmetries;
    atB_ = at;
    // Each pairing of A's axis with B's, either way round (6i + 2j + way),
    // asked once: -1 not yet, else whether they meet. A's first axis meets
    // one of B's, one way or the other, under every symmetry: its six
    // pairings settle most pairs alone.
    std::array<std::int8_t, 18> meet;
    meet.fill(-1);
    std::uint16_t left = 0;
    for (std::size_t pairing = 0; pairing < 6; ++pairing) {
        if ((FIRST_AXIS_PAIRED[pairing] & symmetries) == 0) continue;
        meet[pairing] = axesMeet(0, (pairing & 1) != 0, pairing / 2, b) ? 1 : 0;
        if (meet[pairing] == 1) {
            left = static_cast<std::uint16_t>(left | (FIRST_AXIS_PAIRED[pairing] & symmetries));
        }
    }
    for (std::size_t k = 0; k < canonical::ALL_AXIS_IMAGES.size(); ++k) {
        if ((left >> k & 1u) == 0) continue;
        for (std::size_t i = 1; i < 3; ++i) {
            const canonical::AxisImage image = canonical::ALL_AXIS_IMAGES[k][i];
            const auto j = static_cast<std::size_t>(image.from);
            std::int8_t& known = meet[6 * i + 2 * j + (image.negate ? 1 : 0)];
            if (known < 0) known = axesMeet(i, image.negate, j, b) ? 1 : 0;
            if (known == 0) {
                left = static_cast<std::uint16_t>(left & ~(1u << k));
                break;
            }
        }
    }
    return left;
}

}  // namespace krovane::near
