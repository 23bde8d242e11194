// The oracle for near duplicates: every symmetry, every placement
// that brings two areas together, every cell, no bound and no early end.
// Areas come from canonical grids and turn through the axial formulas of
// tests/hex_text.h, not through the code under test.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "canonical/canonical_fields.h"
#include "collection/level.h"

namespace krovane::testing {

// Open cells at axial (q, r), with their box and goal bits.
using OracleArea = std::map<std::pair<int, int>, collection::CellCode>;

inline OracleArea oracleArea(const canonical::CanonicalFields& form,
                             const std::vector<collection::CellCode>& cells) {
    OracleArea area;
    for (int row = 0; row < form.canonicalHeight; ++row) {
        for (int column = 0; column < form.canonicalWidth; ++column) {
            const collection::CellCode code =
                cells[static_cast<std::size_t>(row * form.canonicalWidth + column)];
            if ((code & collection::TERRAIN_MASK) != 0) continue;
            // Odd rows lie half a cell right: doubled x is 2 * column + (row & 1).
            const int x = 2 * column + (row & 1);
            area[{(x - row) / 2, row}] = static_cast<collection::CellCode>(
                code & (collection::BOX_BIT | collection::GOAL_BIT));
        }
    }
    return area;
}

// What a comparison looks at, as in the product: all, the board, or B with
// boxes and goals swapped.
enum class OracleView { Contents, Board, Reversed };

inline OracleArea viewed(const OracleArea& area, OracleView view, bool isB) {
    OracleArea out;
    for (const auto& [at, code] : area) {
        collection::CellCode c = code;
        if (view == OracleView::Board) c = 0;
        if (view == OracleView::Reversed && isB) {
            c = static_cast<collection::CellCode>(
                ((code & collection::BOX_BIT) ? collection::GOAL_BIT : 0) |
                ((code & collection::GOAL_BIT) ? collection::BOX_BIT : 0));
        }
        out[at] = c;
    }
    return out;
}

// The twelve orientations: mirrored top to bottom or not, then 0-5 turns.
inline OracleArea orientArea(const OracleArea& area, int turns, bool mirror) {
    OracleArea out;
    for (const auto& [at, code] : area) {
        int q = at.first, r = at.second;
        if (mirror) {
            q = q + r;
            r = -r;
        }
        for (int t = 0; t < turns; ++t) {
            const int turnedQ = -r;
            r = q + r;
            q = turnedQ;
        }
        out[{q, r}] = code;
    }
    return out;
}

// The smallest count of differing cells (each counted once) over every
// symmetry and every translation that makes the areas' bounding boxes meet;
// any other leaves them apart, where every cell of both differs.
inline int oracleDistance(const OracleArea& areaA, const OracleArea& areaB,
                          OracleView view = OracleView::Contents) {
    const OracleArea a = viewed(areaA, view, false);
    const OracleArea b = viewed(areaB, view, true);
    int minQA = INT_MAX, maxQA = INT_MIN, minRA = INT_MAX, maxRA = INT_MIN;
    for (const auto& [at, code] : a) {
        minQA = std::min(minQA, at.first), maxQA = std::max(maxQA, at.first);
        minRA = std::min(minRA, at.second), maxRA = std::max(maxRA, at.second);
    }
    // A as a dense grid: -1 where it is not open.
    const int width = maxQA - minQA + 1, height = maxRA - minRA + 1;
    std::vector<int> gridA(static_cast<std::size_t>(width * height), -1);
    for (const auto& [at, code] : a) {
        gridA[static_cast<std::size_t>((at.second - minRA) * width + at.first - minQA)] = code;
    }
    int best = static_cast<int>(a.size() + b.size());
    for (const bool mirror : {false, true}) {
        for (int turns = 0; turns < 6; ++turns) {
            const OracleArea turned = orientArea(b, turns, mirror);
            int minQB = INT_MAX, maxQB = INT_MIN, minRB = INT_MAX, maxRB = INT_MIN;
            for (const auto& [at, code] : turned) {
                minQB = std::min(minQB, at.first), maxQB = std::max(maxQB, at.first);
                minRB = std::min(minRB, at.second), maxRB = std::max(maxRB, at.second);
            }
            for (int dr = minRA - maxRB; dr <= maxRA - minRB; ++dr) {
                for (int dq = minQA - maxQB; dq <= maxQA - minQB; ++dq) {
                    int differing = 0, covered = 0;
                    for (const auto& [at, code] : turned) {
                        const int q = at.first + dq - minQA, r = at.second + dr - minRA;
                        const int underA = q < 0 || q >= width || r < 0 || r >= height
                                               ? -1
                                               : gridA[static_cast<std::size_t>(r * width + q)];
                        if (underA >= 0) ++covered;
                        if (underA != code) ++differing;
                    }
                    // A's cells that B does not cover differ too.
                    best = std::min(best, differing + static_cast<int>(a.size()) - covered);
                }
            }
        }
    }
    return best;
}

}  // namespace krovane::testing
