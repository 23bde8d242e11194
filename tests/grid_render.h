// Draws a grid one character per cell so that tests can state whole grids:
// ~ outside, # wall, B blocked, _ floor, $ box, . goal, * box on goal,
// @ player on floor, + player on goal.
#pragma once

#include <string>
#include <vector>

#include "collection/level.h"

namespace krovane::testing {

inline char cellCharacter(collection::CellCode c) {
    switch (c) {
        case collection::CELL_OUTSIDE:
            return '~';
        case collection::CELL_WALL:
            return '#';
        case collection::CELL_BLOCKED:
            return 'B';
        case collection::CELL_FLOOR:
            return '_';
        case collection::CELL_BOX:
            return '$';
        case collection::CELL_GOAL:
            return '.';
        case collection::CELL_BOX_ON_GOAL:
            return '*';
        default:
            return '?';
    }
}

inline std::vector<std::string> renderGrid(const std::vector<collection::CellCode>& cells,
                                           int width, int height, int playerCell) {
    std::vector<std::string> rows;
    for (int r = 0; r < height; ++r) {
        std::string row;
        for (int c = 0; c < width; ++c) {
            int i = r * width + c;
            char ch = cellCharacter(cells[static_cast<std::size_t>(i)]);
            if (i == playerCell) ch = ch == '.' ? '+' : '@';
            row.push_back(ch);
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> renderGrid(const collection::Level& level) {
    return renderGrid(level.cells, level.width, level.height, level.playerCell);
}

}  // namespace krovane::testing
