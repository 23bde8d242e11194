// The hexagonal grid's conventions, written once: cell index <-> row and
// column, the six neighbours by row parity, and the 60-degree turn and the
// mirror image. The walks, the fast canonical form and the rotation table
// all take their geometry from here.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace krovane::canonical::hex {

// A grid of width W stores row r, column c at index r * W + c; rows count
// from 0 at the top, and odd rows lie half a cell right of even rows.
constexpr std::int32_t cellIndex(std::int32_t column, std::int32_t row, std::int32_t width) {
    return row * width + column;
}

// Column and row of cell index i in a grid of width W.
struct CellPosition {
    std::int32_t column;
    std::int32_t row;
};

constexpr CellPosition cellPosition(std::int32_t index, std::int32_t width) {
    return {index % width, index / width};
}

constexpr std::int32_t rowParity(std::int32_t row) {
    return row & 1;  // also right for negative rows
}

// The six neighbours of cell i in a row of parity p, in the walk's order:
// left, right, up-left, down-left, up-right, down-right. The first two keep
// the row parity, the other four flip it.
constexpr std::array<std::int32_t, 6> neighbours(std::int32_t i, std::int32_t parity,
                                                 std::int32_t width) {
    return {i - 1,
            i + 1,
            i - width + parity - 1,
            i + width + parity - 1,
            i - width + parity,
            i + width + parity};
}

// A grid inside a frame of one fill code: two rows on top (an even shift
// keeps every row's parity, so every cell keeps its neighbours), one below
// and one column on each side, so that a walk never leaves the grid.
inline constexpr std::int32_t FRAME_ROWS = 3;
inline constexpr std::int32_t FRAME_COLUMNS = 2;

// Where cell i of a grid of width W lies in the framed grid.
constexpr std::int32_t framedCell(std::int32_t index, std::int32_t width) {
    const CellPosition at = cellPosition(index, width);
    return cellIndex(at.column + 1, at.row + 2, width + FRAME_COLUMNS);
}

// The W x H `cells` framed with `fill`.
inline std::vector<std::uint8_t> frameGrid(const std::vector<std::uint8_t>& cells,
                                           std::int32_t width, std::int32_t height,
                                           std::uint8_t fill) {
    const auto framedWidth = static_cast<std::size_t>(width + FRAME_COLUMNS);
    std::vector<std::uint8_t> framed(framedWidth * static_cast<std::size_t>(height + FRAME_ROWS),
                                     fill);
    for (std::int32_t r = 0; r < height; ++r) {
        std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(r) * width, width,
                    framed.begin() + static_cast<std::ptrdiff_t>(framedCell(r * width, width)));
    }
    return framed;
}

// A cell in doubled coordinates: x counts half cells (odd rows start one
// half cell right), y counts rows, so x and y always share their parity.
// Turns and mirror images are plain integer maps in these coordinates.
struct DoubledPoint {
    std::int32_t x;
    std::int32_t y;

    bool operator==(const DoubledPoint&) const = default;
};

constexpr DoubledPoint toDoubled(std::int32_t column, std::int32_t row) {
    return {2 * column + rowParity(row), row};
}

// x - parity(y) halved; as x has y's parity, that is x halved, rounded
// down (a shift, arithmetic in C++20).
constexpr std::int32_t columnOf(DoubledPoint p) {
    return p.x >> 1;
}

// A clockwise turn by 60 degrees (row 0 at the top) about the origin. Both
// halvings are exact, their operands being even.
constexpr DoubledPoint turnSixty(DoubledPoint p) {
    return {(p.x - 3 * p.y) >> 1, (p.x + p.y) >> 1};
}

// `turns` clockwise turns at once (0 to 5): the sums x, y, x +- 3y, x +- y,
// halved and negated, that repeated turns run through.
constexpr DoubledPoint turnSixtyTimes(DoubledPoint p, int turns) {
    switch (turns) {
        case 1:
            return turnSixty(p);
        case 2:
            return {-((p.x + 3 * p.y) >> 1), (p.x - p.y) >> 1};
        case 3:
            return {-p.x, -p.y};
        case 4:
            return {-((p.x - 3 * p.y) >> 1), -((p.x + p.y) >> 1)};
        case 5:
            return {(p.x + 3 * p.y) >> 1, -((p.x - p.y) >> 1)};
        default:
            return p;
    }
}

// The top-to-bottom mirror image about row 0.
constexpr DoubledPoint mirror(DoubledPoint p) {
    return {p.x, -p.y};
}

// The extent of a set of points in doubled coordinates.
struct Bounds {
    std::int32_t minX, maxX, minY, maxY;
};

// A set's extent along the six directions that the twelve orientations' rows
// and columns follow: turned coordinates are the sums x, y, x +- 3y, x +- y,
// halved and negated (see turnSixtyTimes), so one pass over the points
// bounds every orientation.
struct Extents {
    struct Range {
        std::int32_t min = INT32_MAX, max = INT32_MIN;

        void include(std::int32_t v) {
            min = v < min ? v : min;
            max = v > max ? v : max;
        }
        Range negated() const { return {-max, -min}; }
        Range halved() const { return {min / 2, max / 2}; }  // exact: the ends are even
    };

    Range x, y, xMinus3y, xPlus3y, xPlusY, xMinusY;

    void include(DoubledPoint p) {
        x.include(p.x);
        y.include(p.y);
        xMinus3y.include(p.x - 3 * p.y);
        xPlus3y.include(p.x + 3 * p.y);
        xPlusY.include(p.x + p.y);
        xMinusY.include(p.x - p.y);
    }

    // The cells of one row from `left` to `right`: every sum grows with x,
    // so along a row each is least at the left end and most at the right.
    void includeRow(DoubledPoint left, DoubledPoint right) {
        const auto widen = [](Range& range, std::int32_t least, std::int32_t most) {
            range.min = least < range.min ? least : range.min;
            range.max = most > range.max ? most : range.max;
        };
        const std::int32_t y3 = 3 * left.y;
        widen(x, left.x, right.x);
        widen(y, left.y, left.y);
        widen(xMinus3y, left.x - y3, right.x - y3);
        widen(xPlus3y, left.x + y3, right.x + y3);
        widen(xPlusY, left.x + left.y, right.x + left.y);
        widen(xMinusY, left.x - left.y, right.x - left.y);
    }

    // The extents of the mirror image, which negates y.
    Extents mirrored() const { return {x, y.negated(), xPlus3y, xMinus3y, xMinusY, xPlusY}; }

    // The bounds of the points turned `turns` times.
    Bounds turned(int turns) const {
        Range bx = x, by = y;
        switch (turns) {
            case 1:
                bx = xMinus3y.halved(), by = xPlusY.halved();
                break;
            case 2:
                bx = xPlus3y.halved().negated(), by = xMinusY.halved();
                break;
            case 3:
                bx = x.negated(), by = y.negated();
                break;
            case 4:
                bx = xMinus3y.halved().negated(), by = xPlusY.halved().negated();
                break;
            case 5:
                bx = xPlus3y.halved(), by = xMinusY.halved().negated();
                break;
            default:
                break;
        }
        return {bx.min, bx.max, by.min, by.max};
    }
};

// The cells of the next or previous row next to the cells of `row`, as bit
// masks (bit c for column c) of a row of the given parity: columns c - 1 and
// c from an even row, c and c + 1 from an odd one.
constexpr std::uint64_t besideRows(std::uint64_t row, std::int32_t parity) {
    return parity == 0 ? (row | row >> 1) : (row | row << 1);
}

// Moves a point by (dx, dy); dx and dy must share their parity, or the
// point would leave the lattice.
constexpr DoubledPoint translate(DoubledPoint p, std::int32_t dx, std::int32_t dy) {
    return {p.x + dx, p.y + dy};
}

}  // namespace krovane::canonical::hex
