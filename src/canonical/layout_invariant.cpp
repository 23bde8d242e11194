#include "canonical/layout_invariant.h"

#include <bit>

#include "canonical/canonical_form.h"
#include "canonical/hex_grid.h"

namespace krovane::canonical {

namespace {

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

}  // namespace

std::uint32_t LayoutInvariantMaker::describeCell(const collection::Level& level,
                                                 std::int32_t cell) {
    return describeCell(level, cell, hex::rowParity(cell / level.width));
}

std::uint32_t LayoutInvariantMaker::describeCell(const collection::Level& level, std::int32_t cell,
                                                 std::int32_t parity) {
    const collection::CellCode* cells = level.cells.data();
    std::uint32_t description = contentsOf(cells[cell]) << 12;
    for (const std::int32_t n : hex::neighbours(cell, parity, level.width)) {
        // Without a branch: whether a neighbour is open is a coin toss.
        const collection::CellCode code = cells[n];
        const std::uint32_t open = collection::isOpen(code) ? ~0u : 0u;
        description += (1u << (3 * contentsOf(code))) & open;
    }
    return description;
}

LayoutInvariant LayoutInvariantMaker::of(const collection::Level& level) {
    if (!hasCanonicalForm(level)) return NO_AREA_INVARIANT;
    if (walk_.floodAreaRows(level)) return sumRows(level);
    walk_.floodArea(level);
    return sumWalked(level);
}

LayoutInvariant LayoutInvariantMaker::sumRows(const collection::Level& level) const {
    LayoutInvariant sum = 0;
    const std::span<const std::uint64_t> rows = walk_.areaRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::int32_t row = static_cast<std::int32_t>(r);
        const std::int32_t rowStart = row * level.width;
        for (std::uint64_t bits = rows[r]; bits != 0; bits &= bits - 1) {
            const std::int32_t cell = rowStart + std::countr_zero(bits);
            sum += mix(describeCell(level, cell, hex::rowParity(row)));
        }
    }
    return sum;
}

LayoutInvariant LayoutInvariantMaker::sumWalked(const collection::Level& level) const {
    // The grid's outer ring is never open, so the walk lists the inner
    // ring's cells only, as the row masks do.
    LayoutInvariant sum = 0;
    for (const std::int32_t cell : walk_.areaCells()) sum += mix(describeCell(level, cell));
    return sum;
}

LayoutInvariant layoutInvariant(const collection::Level& level) {
    HexWalk walk;
    return LayoutInvariantMaker(walk).of(level);
}

}  // namespace krovane::canonical
