// Breadth-first walks over a hexagonal grid: the player's area with boxes
// ignored, and the step distance between two cells with boxes blocking.
// Both walk a private copy of the grid and rely on its frame of non-free
// cells instead of bounds checks.
#pragma once

#include <cstdint>
#include <vector>

#include "collection/level.h"

namespace krovane {

// Written into walk copies for every listed cell; never occurs in a level.
inline constexpr CellCode MARK_VISITED = 29;

// Floor and goal cells are free; boxes, every wall code and marks are not.
inline bool isFreeCell(CellCode c) {
    return (c & 0x3F) == 0;
}

// A copy of the level's cells, boxes removed, in which every cell of the
// player's area holds MARK_VISITED.
std::vector<CellCode> floodArea(const Level& level);

// A copy of the level's cells in which every free cell reachable from the
// free cell `start` without pushing a box holds MARK_VISITED.
std::vector<CellCode> floodReach(const Level& level, std::int32_t start);

// Steps of a shortest walk from `start` to `target` over free cells, 0 when
// they are the same free cell, -1 when either is not free or none exists.
std::int32_t walkDistance(const Level& level, std::int32_t start, std::int32_t target);

}  // namespace krovane
