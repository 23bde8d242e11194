#include "canonical/layout_invariant.h"

#include <array>
#include <bit>
#include <cstring>

#include "canonical/canonical_form.h"
#include "canonical/hex_grid.h"
#include "support/simd.h"

namespace krovane::canonical {

namespace {

// A description's weight of an open neighbour by its contents (floor, box,
// goal, box on goal): each kind counts in three bits of its own.
constexpr std::array<std::uint32_t, 4> NEIGHBOUR_WEIGHT = {1u, 8u, 256u, 2048u};
// Where a cell's own contents stand in its description.
constexpr int OWN_SHIFT = 6;

// The contents of an open cell, 0 to 3: its box and goal bits.
constexpr std::uint32_t contentsOf(collection::CellCode code) {
    return static_cast<std::uint32_t>(code & (collection::BOX_BIT | collection::GOAL_BIT)) >> 5;
}

// A 64-bit finaliser (MurmurHash3's): every input bit reaches every output
// bit, so that sums of different descriptions seldom meet.
constexpr std::uint64_t mix(std::uint64_t v) {
    v += 0x9E3779B97F4A7C15ull;
    v ^= v >> 33;
    v *= 0xFF51AFD7ED558CCDull;
    v ^= v >> 33;
    v *= 0xC4CEB9FE1A85EC53ull;
    v ^= v >> 33;
    return v;
}

// A description's mix, which both passes sum: a random 64-bit value for
// each value of its low byte and another for its high byte, xored, two
// table loads instead of a finaliser per cell. The xor keeps the two
// bytes together (a sum of two tables would let cells trade bytes).
constexpr std::array<std::uint64_t, 256> mixesOf(std::uint64_t seed) {
    std::array<std::uint64_t, 256> mixes{};
    for (std::size_t b = 0; b < mixes.size(); ++b) mixes[b] = mix(b + seed);
    return mixes;
}
constexpr std::array<std::uint64_t, 256> LOW_MIXES = mixesOf(0);
constexpr std::array<std::uint64_t, 256> HIGH_MIXES = mixesOf(256);

constexpr std::uint64_t mixDescription(std::uint32_t description) {
    return LOW_MIXES[description & 0xFF] ^ HIGH_MIXES[(description >> 8) & 0xFF];
}

// The widest grid the row pass takes: one mask bit per column.
constexpr std::size_t MAX_ROW_CELLS = 64;
constexpr std::int32_t CHUNK = 16;

// A cell code with the bits that are neither terrain, box nor goal cleared:
// the code of an open cell is then exactly floor, box, goal or both.
constexpr collection::CellCode KNOWN_BITS = 0x7F;

// One row's weights as a neighbour, a byte a column: the low byte of a
// description counts floor (1) and boxes (8), the high byte goals and boxes
// on goals; a cell that is not open weighs nothing. `own` holds each cell's
// own contents where its low byte takes them.
#if KROVANE_SSE2
// Sixteen columns a chunk, N chunks, kept in registers.
template <std::size_t N>
struct RowWeights {
    __m128i low[N];
    __m128i high[N];
    __m128i own[N];
};
#else
template <std::size_t N>
struct RowWeights {
    std::uint8_t low[CHUNK * N];
    std::uint8_t high[CHUNK * N];
    std::uint8_t own[CHUNK * N];
};
#endif

// Describes the area's cells a row at a time, for grids of N chunks of
// sixteen columns; see the header.
template <std::size_t N>
class RowDescriber {
  public:
    explicit RowDescriber(const collection::Level& level)
        : cells_(level.cells.data()), cellCount_(level.cells.size()), width_(level.width) {}

    // The sum of the mixed descriptions of the cells in `area`.
    LayoutInvariant sum(std::span<const std::uint64_t> area);

  private:
    // The weights of the cells of row `r`; inlined, so that they stay in
    // registers.
    [[gnu::always_inline]] inline RowWeights<N> weighRow(std::int32_t r) const;
    // Describes the cells of row `r` from the weights of the rows above,
    // beside (its own) and below, into `into`, a description a column.
    void describeRow(std::int32_t r, const RowWeights<N>& above, const RowWeights<N>& beside,
                     const RowWeights<N>& below, std::uint16_t* into) const;
    // The sum of the mixed descriptions at the set bits of `bits`.
    LayoutInvariant mixDescribed(std::uint64_t bits) const;

    // Columns a row's descriptions take, and rows described side by side.
    static constexpr std::size_t SPAN = CHUNK * N;
    static constexpr std::size_t ROWS_MIXED = N <= 2 ? MAX_ROW_CELLS / SPAN : 1;

    const collection::CellCode* cells_;
    std::size_t cellCount_;
    std::int32_t width_;
    std::array<std::uint16_t, MAX_ROW_CELLS> descriptions_;
};

template <std::size_t N>
LayoutInvariant RowDescriber<N>::sum(std::span<const std::uint64_t> area) {
    // Area rows lie inside the frame, so rows first - 1 and last + 1 exist.
    std::int32_t first = 0;
    while (area[static_cast<std::size_t>(first)] == 0) ++first;
    std::int32_t last = static_cast<std::int32_t>(area.size()) - 1;
    while (area[static_cast<std::size_t>(last)] == 0) --last;
    RowWeights<N> above = weighRow(first - 1);
    RowWeights<N> beside = weighRow(first);
    LayoutInvariant total = 0;
    // The descriptions of ROWS_MIXED rows stand side by side and are mixed
    // in one loop over their area bits: fewer loop exits to mispredict.
    std::uint64_t pending = 0;
    std::size_t slot = 0;
    for (std::int32_t r = first; r <= last; ++r) {
        const RowWeights<N> below = weighRow(r + 1);
        describeRow(r, above, beside, below, descriptions_.data() + SPAN * slot);
        pending |= area[static_cast<std::size_t>(r)] << (SPAN * slot);
        if (++slot == ROWS_MIXED) {
            total += mixDescribed(pending);
            pending = 0;
            slot = 0;
        }
        above = beside;
        beside = below;
    }
    return total + mixDescribed(pending);
}

template <std::size_t N>
LayoutInvariant RowDescriber<N>::mixDescribed(std::uint64_t bits) const {
    LayoutInvariant total = 0;
    for (; bits != 0; bits &= bits - 1) {
        total += mixDescription(descriptions_[static_cast<std::size_t>(std::countr_zero(bits))]);
    }
    return total;
}

#if KROVANE_SSE2

// Chunk k of a row of N chunks moved one column up (column c gets column
// c - 1) or down (column c gets c + 1), the column crossing from the next
// chunk; zeros come in at the row's ends.
template <std::size_t N>
__m128i fromLeft(const __m128i* row, std::size_t k) {
    const __m128i moved = _mm_slli_si128(row[k], 1);
    return k == 0 ? moved : _mm_or_si128(moved, _mm_srli_si128(row[k - 1], 15));
}
template <std::size_t N>
__m128i fromRight(const __m128i* row, std::size_t k) {
    const __m128i moved = _mm_srli_si128(row[k], 1);
    return k + 1 == N ? moved : _mm_or_si128(moved, _mm_slli_si128(row[k + 1], 15));
}

// Sixteen cell codes from `row`, of which `readable` may be read; past
// them, cells outside stand in.
inline __m128i loadCodes(const collection::CellCode* row, std::size_t readable) {
    if (readable >= CHUNK) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    std::array<collection::CellCode, CHUNK> rest;
    rest.fill(collection::CELL_OUTSIDE);
    std::memcpy(rest.data(), row, readable);
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest.data()));
}

template <std::size_t N>
RowWeights<N> RowDescriber<N>::weighRow(std::int32_t r) const {
    const std::size_t from = static_cast<std::size_t>(r) * static_cast<std::size_t>(width_);
    const __m128i known = _mm_set1_epi8(static_cast<char>(KNOWN_BITS));
    const __m128i contents =
        _mm_set1_epi8(static_cast<char>(collection::BOX_BIT | collection::GOAL_BIT));
    const __m128i one = _mm_set1_epi8(1);
    const __m128i eight = _mm_set1_epi8(8);
    RowWeights<N> into;
    for (std::size_t k = 0; k < N; ++k) {
        // Columns past the row's end come from the next row; they weigh
        // only on columns past the last inner one.
        const std::size_t at = from + CHUNK * k;
        const __m128i codes = _mm_and_si128(loadCodes(cells_ + at, cellCount_ - at), known);
        const __m128i floor = _mm_cmpeq_epi8(codes, _mm_setzero_si128());
        const __m128i box = _mm_cmpeq_epi8(codes, _mm_set1_epi8(collection::CELL_BOX));
        const __m128i goal = _mm_cmpeq_epi8(codes, _mm_set1_epi8(collection::CELL_GOAL));
        const __m128i both = _mm_cmpeq_epi8(codes, _mm_set1_epi8(collection::CELL_BOX_ON_GOAL));
        into.low[k] = _mm_or_si128(_mm_and_si128(floor, one), _mm_and_si128(box, eight));
        into.high[k] = _mm_or_si128(_mm_and_si128(goal, one), _mm_and_si128(both, eight));
        const __m128i own = _mm_and_si128(codes, contents);
        into.own[k] = _mm_add_epi8(own, own);  // bits 5-6 to 6-7
    }
    return into;
}

template <std::size_t N>
void RowDescriber<N>::describeRow(std::int32_t r, const RowWeights<N>& above,
                                  const RowWeights<N>& beside, const RowWeights<N>& below,
                                  std::uint16_t* into) const {
    // Rows above and below: columns c - 1 and c beside an even row, c and
    // c + 1 beside an odd one; both rows alike, so they are added first.
    const bool odd = hex::rowParity(r) == 1;
    __m128i lowRows[N];
    __m128i highRows[N];
    for (std::size_t k = 0; k < N; ++k) {
        lowRows[k] = _mm_add_epi8(above.low[k], below.low[k]);
        highRows[k] = _mm_add_epi8(above.high[k], below.high[k]);
    }
    for (std::size_t k = 0; k < N; ++k) {
        const __m128i lowOther = odd ? fromRight<N>(lowRows, k) : fromLeft<N>(lowRows, k);
        const __m128i highOther = odd ? fromRight<N>(highRows, k) : fromLeft<N>(highRows, k);
        const __m128i low = _mm_add_epi8(
            _mm_add_epi8(_mm_add_epi8(fromLeft<N>(beside.low, k), fromRight<N>(beside.low, k)),
                         _mm_add_epi8(lowRows[k], lowOther)),
            beside.own[k]);
        const __m128i high =
            _mm_add_epi8(_mm_add_epi8(fromLeft<N>(beside.high, k), fromRight<N>(beside.high, k)),
                         _mm_add_epi8(highRows[k], highOther));
        std::uint16_t* chunk = into + CHUNK * k;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk), _mm_unpacklo_epi8(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chunk + 8), _mm_unpackhi_epi8(low, high));
    }
}

#else

template <std::size_t N>
RowWeights<N> RowDescriber<N>::weighRow(std::int32_t r) const {
    const collection::CellCode* row = cells_ + static_cast<std::ptrdiff_t>(r) * width_;
    RowWeights<N> into;
    for (std::size_t c = 0; c < static_cast<std::size_t>(width_); ++c) {
        const collection::CellCode code = row[c] & KNOWN_BITS;
        into.low[c] = code == collection::CELL_FLOOR ? 1 : code == collection::CELL_BOX ? 8 : 0;
        into.high[c] = code == collection::CELL_GOAL          ? 1
                       : code == collection::CELL_BOX_ON_GOAL ? 8
                                                              : 0;
        into.own[c] = static_cast<std::uint8_t>((code & 0x60) << 1);
    }
    return into;
}

template <std::size_t N>
void RowDescriber<N>::describeRow(std::int32_t r, const RowWeights<N>& above,
                                  const RowWeights<N>& beside, const RowWeights<N>& below,
                                  std::uint16_t* into) const {
    // Rows above and below: columns c - 1 and c beside an even row, c and
    // c + 1 beside an odd one.
    const std::size_t p = static_cast<std::size_t>(hex::rowParity(r));
    for (std::size_t c = 1; c + 1 < static_cast<std::size_t>(width_); ++c) {
        const unsigned low = beside.own[c] + beside.low[c - 1] + beside.low[c + 1] +
                             above.low[c + p - 1] + above.low[c + p] + below.low[c + p - 1] +
                             below.low[c + p];
        const unsigned high = beside.high[c - 1] + beside.high[c + 1] + above.high[c + p - 1] +
                              above.high[c + p] + below.high[c + p - 1] + below.high[c + p];
        into[c] = static_cast<std::uint16_t>(low | high << 8);
    }
}

#endif

// The row pass for a grid at most 64 columns wide.
LayoutInvariant describeRows(const collection::Level& level, std::span<const std::uint64_t> area) {
    switch ((level.width + CHUNK - 1) / CHUNK) {
        case 1:
            return RowDescriber<1>(level).sum(area);
        case 2:
            return RowDescriber<2>(level).sum(area);
        case 3:
            return RowDescriber<3>(level).sum(area);
        default:
            return RowDescriber<4>(level).sum(area);
    }
}

}  // namespace

std::uint32_t LayoutInvariantMaker::describeCell(const collection::Level& level,
                                                 std::int32_t cell) {
    const collection::CellCode* cells = level.cells.data();
    const std::int32_t parity = hex::rowParity(cell / level.width);
    std::uint32_t description = contentsOf(cells[cell]) << OWN_SHIFT;
    for (const std::int32_t n : hex::neighbours(cell, parity, level.width)) {
        // Without a branch: whether a neighbour is open is a coin toss.
        const collection::CellCode code = cells[n];
        const std::uint32_t open = collection::isOpen(code) ? ~0u : 0u;
        description += NEIGHBOUR_WEIGHT[contentsOf(code)] & open;
    }
    return description;
}

LayoutInvariant LayoutInvariantMaker::of(const collection::Level& level,
                                         InvariantStatistics* statistics) {
    // A flood by rows implies a canonical form (a player on an open cell
    // inside the frame); cellByCell asks for one itself.
    if (!walk_.floodAreaRows(level)) return cellByCell(level, statistics);
    if (statistics != nullptr) ++statistics->byRows;
    return describeRows(level, walk_.areaRows());
}

LayoutInvariant LayoutInvariantMaker::cellByCell(const collection::Level& level,
                                                 InvariantStatistics* statistics) {
    if (!hasCanonicalForm(level)) return NO_AREA_INVARIANT;
    if (statistics != nullptr) ++statistics->cellByCell;
    walk_.floodArea(level);
    // The grid's outer ring is never open, so the walk lists the inner
    // ring's cells only, as the row masks do.
    LayoutInvariant sum = 0;
    for (const std::int32_t cell : walk_.areaCells())
        sum += mixDescription(describeCell(level, cell));
    return sum;
}

LayoutInvariant layoutInvariant(const collection::Level& level) {
    HexWalk walk;
    return LayoutInvariantMaker(walk).of(level);
}

}  // namespace krovane::canonical
