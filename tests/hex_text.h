// Independent geometry for tests: turns and mirrors level text through axial
// hex coordinates, without any of the code under test. A text cell at
// character column x of row y is the axial cell q = (x - y) / 2, r = y.
#pragma once

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace krovane::testing {

using TextRows = std::vector<std::string>;
using Axial = std::pair<int, int>;  // q, r

inline std::map<Axial, char> textToAxial(const TextRows& rows) {
    std::map<Axial, char> cells;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            char c = rows[y][x];
            if (c == ' ') continue;
            // All cells of one text share the parity of x - y; an odd parity
            // is one global half-cell shift.
            int shift = ((x - y) % 2 + 2) % 2;
            cells[{(x - y - shift) / 2, y}] = c;
        }
    }
    return cells;
}

inline TextRows axialToText(const std::map<Axial, char>& cells, int indent = 0) {
    int minRow = INT_MAX, maxRow = INT_MIN, minCol = INT_MAX;
    for (const auto& [pos, c] : cells) {
        int col = 2 * pos.first + pos.second;
        minRow = std::min(minRow, pos.second);
        maxRow = std::max(maxRow, pos.second);
        minCol = std::min(minCol, col);
    }
    TextRows rows(static_cast<std::size_t>(maxRow - minRow + 1));
    for (const auto& [pos, c] : cells) {
        int col = 2 * pos.first + pos.second - minCol + indent;
        std::string& row = rows[static_cast<std::size_t>(pos.second - minRow)];
        if (static_cast<int>(row.size()) <= col) row.resize(static_cast<std::size_t>(col) + 1, ' ');
        row[static_cast<std::size_t>(col)] = c;
    }
    return rows;
}

// Turns by `turns` sixths of a circle, after mirroring top to bottom if asked.
inline TextRows orientText(const TextRows& rows, int turns, bool mirror, int indent = 0) {
    std::map<Axial, char> out;
    for (const auto& [pos, c] : textToAxial(rows)) {
        int q = pos.first, r = pos.second;
        if (mirror) {  // doubled (2q + r, r) -> (2q + r, -r)
            q = q + r;
            r = -r;
        }
        for (int t = 0; t < turns; ++t) {
            // Cube (q, -q - r, r) turns to (-r, -q, q + r).
            int turnedQ = -r;
            r = q + r;
            q = turnedQ;
        }
        out[{q, r}] = c;
    }
    return axialToText(out, indent);
}

// A random enclosed level: a blob of open cells grown from the origin,
// walled all around, with boxes, goals, a few inner walls and a player.
inline TextRows randomLevel(std::mt19937& rng, int openCells) {
    static const Axial steps[6] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};
    std::set<Axial> blob = {{0, 0}};
    std::vector<Axial> order = {{0, 0}};
    while (static_cast<int>(blob.size()) < openCells) {
        Axial from = order[rng() % order.size()];
        const Axial& s = steps[rng() % 6];
        Axial to{from.first + s.first, from.second + s.second};
        if (blob.insert(to).second) order.push_back(to);
    }
    std::map<Axial, char> cells;
    for (const Axial& a : blob) {
        for (const Axial& s : steps) {
            Axial n{a.first + s.first, a.second + s.second};
            if (!blob.count(n)) cells[n] = '#';
        }
    }
    const char contents[] = {' ', ' ', ' ', ' ', '$', '.', '*', '#'};
    for (const Axial& a : order) cells[a] = contents[rng() % 8];
    cells[order[0]] = '@';
    return axialToText(cells);
}

constexpr Axial STEPS[6] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};

// A random level as axial cells (floor as ' '), and its open cells with the
// player's first, so that variants can change cells before it is drawn.
struct Blob {
    std::map<Axial, char> cells;
    std::vector<Axial> open;
};

inline Blob randomBlob(std::mt19937& rng, int openCells) {
    Blob blob;
    std::set<Axial> inside = {{0, 0}};
    blob.open = {{0, 0}};
    while (static_cast<int>(inside.size()) < openCells) {
        const Axial from = blob.open[rng() % blob.open.size()];
        const Axial& s = STEPS[rng() % 6];
        const Axial to{from.first + s.first, from.second + s.second};
        if (inside.insert(to).second) blob.open.push_back(to);
    }
    for (const Axial& a : inside) {
        for (const Axial& s : STEPS) {
            const Axial n{a.first + s.first, a.second + s.second};
            if (!inside.count(n)) blob.cells[n] = '#';
        }
    }
    const char contents[] = {' ', ' ', ' ', ' ', '$', '.', '*', ' '};
    for (const Axial& a : blob.open) blob.cells[a] = contents[rng() % 8];
    blob.cells[blob.open[0]] = '@';
    return blob;
}

}  // namespace krovane::testing
