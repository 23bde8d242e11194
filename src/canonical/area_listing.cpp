#include "canonical/area_listing.h"

#include <bit>

#include "canonical/packed_key.h"
#include "support/lanes.h"
#include "support/simd.h"

namespace krovane::canonical {

namespace {

// Areas listed from rows up to 64 cells wide and fewer rows than this keep
// 16-bit points: every turned coordinate, and every sum made from them
// while placing, fits 16 bits.
constexpr std::int32_t NARROW_LIMIT = 4096;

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

}  // namespace

bool AreaListing::list(const collection::Level& level, HexWalk& walk) {
    return walk.floodAreaRows(level) ? listByRows(level, walk.areaRows()) : listByWalk(level, walk);
}

// The area's points in 32 bits, plain or mirrored, made from the 16-bit
// ones the first time a level needs them.
const AreaListing::Points& AreaListing::widePoints(bool mirrored) {
    if (!widePointsMade_) {
        if (narrow_.usable) {
            plain_.x.assign(narrow_.x.begin(),
                            narrow_.x.begin() + static_cast<std::ptrdiff_t>(count_));
            plain_.y.assign(narrow_.y.begin(),
                            narrow_.y.begin() + static_cast<std::ptrdiff_t>(count_));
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
bool AreaListing::listByRows(const collection::Level& level, std::span<const std::uint64_t> rows) {
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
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
    resize(cellCount);
    if (narrow_.usable) {
        listRows<std::int16_t>(level, rows, narrow_.x.data(), narrow_.y.data());
        padNarrow();
    } else {
        listRows<std::int32_t>(level, rows, plain_.x.data(), plain_.y.data());
    }
    return true;
}

// The cells of the area's row masks, in row order, into points of type
// `Coordinate` and the cell and key codes; the extents on the way.
template <typename Coordinate>
void AreaListing::listRows(const collection::Level& level, std::span<const std::uint64_t> rows,
                           Coordinate* xs, Coordinate* ys) {
    const std::int32_t W = level.width;
    // Local pointers, as a byte store could alias the vectors' own fields.
    collection::CellCode* codes = codes_.data();
    std::uint8_t* keyCodes = keyCodes_.data();
    hex::Extents extents;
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
// for row masks. False as listByRows.
bool AreaListing::listByWalk(const collection::Level& level, HexWalk& walk) {
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
    walk.floodArea(level);
    narrow_.usable = false;
    const std::span<const std::int32_t> areaCells = walk.areaCells();
    resize(areaCells.size());
    const RowDivider rowOf(W, static_cast<std::int64_t>(level.cells.size()));
    std::size_t kept = 0;
    for (const std::int32_t i : areaCells) {
        const std::int32_t r = rowOf(i);
        const std::int32_t c = i - r * W;
        // The outer ring is never open; an area that reaches it is open to
        // the outside, and its cells beyond the inner ring do not count.
        if (r < 1 || r > H - 2 || c < 1 || c > W - 2) continue;
        if (c == 1 || c == W - 2) return false;
        keepCell(kept++, hex::toDoubled(c, r), level.cells[static_cast<std::size_t>(i)]);
    }
    resize(kept);
    extents_ = extentsOf(plain_);
    return true;
}

// The 16-bit points and the codes padded to a multiple of eight by
// repeating the last cell, which only writes its code again.
void AreaListing::padNarrow() {
    const std::size_t count = count_;
    for (std::size_t i = count; i < narrow_.x.size(); ++i) {
        narrow_.x[i] = narrow_.x[count - 1];
        narrow_.y[i] = narrow_.y[count - 1];
        codes_[i] = codes_[count - 1];
        keyCodes_[i] = keyCodes_[count - 1];
    }
}

// Room for `count` area cells: 32-bit points unless the 16-bit ones are
// kept, whose arrays and the codes' are padded to a multiple of eight.
void AreaListing::resize(std::size_t count) {
    count_ = count;
    widePointsMade_ = false;
    const std::size_t padded = narrow_.usable ? support::wholeLanes(count, 8) : count;
    if (narrow_.usable) {
        narrow_.x.resize(padded);
        narrow_.y.resize(padded);
    } else {
        plain_.x.resize(count);
        plain_.y.resize(count);
    }
    codes_.resize(padded);
    keyCodes_.resize(padded);
}

void AreaListing::keepCell(std::size_t slot, hex::DoubledPoint at, collection::CellCode code) {
    plain_.x[slot] = at.x;
    plain_.y[slot] = at.y;
    codes_[slot] = code;
    keyCodes_[slot] = cellKeyCode(code);
}

hex::Extents AreaListing::extentsOf(const Points& points) {
    hex::Extents e;
    for (std::size_t i = 0; i < points.x.size(); ++i) e.include({points.x[i], points.y[i]});
    return e;
}

}  // namespace krovane::canonical
