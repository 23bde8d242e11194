// The twelve symmetries of the hexagonal grid as values: a mirror image
// (top to bottom) followed by clockwise turns of 60 degrees, the order in
// which a canonical form's variant code names its orientation. Near-duplicate
// search composes them to say how one level's drawing lies against another's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "canonical/hex_grid.h"

namespace krovane::canonical {

// A cell in axial coordinates: q runs along a row, r down the rows, and a
// move by any (dq, dr) is a translation of the grid (doubled x is 2q + r).
struct AxialPoint {
    std::int32_t q = 0;
    std::int32_t r = 0;

    bool operator==(const AxialPoint&) const = default;
};

constexpr AxialPoint toAxial(hex::DoubledPoint p) {
    return {(p.x - p.y) >> 1, p.y};  // exact: x and y share their parity
}
constexpr hex::DoubledPoint fromAxial(AxialPoint p) {
    return {2 * p.q + p.r, p.r};
}
// Cell (column, row) of a grid whose odd rows lie half a cell right.
constexpr AxialPoint axialCell(std::int32_t column, std::int32_t row) {
    return {column - (row >> 1), row};
}
constexpr std::int32_t columnOfAxial(AxialPoint p) {
    return p.q + (p.r >> 1);
}

struct Symmetry {
    std::int32_t turns = 0;  // 0-5 clockwise turns of 60 degrees
    bool mirrored = false;   // mirrored top to bottom before turning

    bool operator==(const Symmetry&) const = default;

    // A canonical form's variant code: turns, plus 8 when mirrored.
    static constexpr Symmetry fromVariantCode(std::int32_t code) {
        return {code & 7, (code & 8) != 0};
    }

    // Its place in ALL_SYMMETRIES, and back: a symmetry in one byte.
    constexpr std::uint8_t index() const {
        return static_cast<std::uint8_t>(turns + (mirrored ? 6 : 0));
    }
    static constexpr Symmetry fromIndex(std::uint8_t index) { return {index % 6, index >= 6}; }

    constexpr hex::DoubledPoint apply(hex::DoubledPoint p) const {
        return hex::turnSixtyTimes(mirrored ? hex::mirror(p) : p, turns);
    }
    constexpr AxialPoint apply(AxialPoint p) const { return toAxial(apply(fromAxial(p))); }

    // `this` after `first`. A mirror image reverses the sense of the turns
    // that precede it.
    constexpr Symmetry after(Symmetry first) const {
        const std::int32_t firstTurns = mirrored ? 6 - first.turns : first.turns;
        return {(turns + firstTurns) % 6, mirrored != first.mirrored};
    }

    // Every mirror image is its own inverse.
    constexpr Symmetry inverse() const {
        return mirrored ? *this : Symmetry{(6 - turns) % 6, false};
    }

    // "as drawn", "turned 120 degrees clockwise", "mirrored top to bottom",
    // "mirrored top to bottom and turned 60 degrees clockwise"
    std::string describe() const {
        std::string text = mirrored ? "mirrored top to bottom" : "";
        if (turns != 0) {
            text += mirrored ? " and turned " : "turned ";
            text += std::to_string(60 * turns) + " degrees clockwise";
        }
        return text.empty() ? "as drawn" : text;
    }
};

// The grid's three axes in cube coordinates: q, r and s = -q - r. A symmetry
// sends each axis to one of them, perhaps reversed: the value of result axis
// j at a point is (negate ? -1 : 1) times the value of its `from` axis.
struct AxisImage {
    std::int32_t from = 0;  // 0: q, 1: r, 2: s
    bool negate = false;
};

constexpr std::array<AxisImage, 3> axisImages(Symmetry symmetry) {
    std::array<AxisImage, 3> map = {AxisImage{0, false}, AxisImage{1, false}, AxisImage{2, false}};
    const auto flip = [](AxisImage a) { return AxisImage{a.from, !a.negate}; };
    // The mirror image: (q, r, s) -> (-s, -r, -q); a turn: (-r, -s, -q).
    if (symmetry.mirrored) map = {flip(map[2]), flip(map[1]), flip(map[0])};
    for (std::int32_t t = 0; t < symmetry.turns; ++t)
        map = {flip(map[1]), flip(map[2]), flip(map[0])};
    return map;
}

constexpr std::int32_t axisValue(AxialPoint p, std::int32_t axis) {
    return axis == 0 ? p.q : axis == 1 ? p.r : -p.q - p.r;
}

// The twelve, the identity first, then its turns, then the mirror images.
inline constexpr std::array<Symmetry, 12> ALL_SYMMETRIES = {
    Symmetry{0, false}, Symmetry{1, false}, Symmetry{2, false}, Symmetry{3, false},
    Symmetry{4, false}, Symmetry{5, false}, Symmetry{0, true},  Symmetry{1, true},
    Symmetry{2, true},  Symmetry{3, true},  Symmetry{4, true},  Symmetry{5, true}};

// Every symmetry, a bit each by place in ALL_SYMMETRIES.
inline constexpr std::uint16_t ALL_TWELVE = 0xFFF;

// axisImages of each of ALL_SYMMETRIES in turn, worked out once: searches
// that try every symmetry for every pair of areas read them from here.
inline constexpr std::array<std::array<AxisImage, 3>, 12> ALL_AXIS_IMAGES = [] {
    std::array<std::array<AxisImage, 3>, 12> images{};
    for (std::size_t k = 0; k < ALL_SYMMETRIES.size(); ++k) {
        images[k] = axisImages(ALL_SYMMETRIES[k]);
    }
    return images;
}();

}  // namespace krovane::canonical
