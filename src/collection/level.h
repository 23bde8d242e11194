// One parsed level: its bordered hexagonal grid, the player's start cell, the
// lines it came from and its metadata. The level owns its cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace krovane::collection {

// One byte per cell: bits 0-4 terrain, bit 5 box, bit 6 goal.
using CellCode = std::uint8_t;

inline constexpr CellCode CELL_FLOOR = 0;
inline constexpr CellCode CELL_WALL = 1;
inline constexpr CellCode CELL_BLOCKED = 30;
inline constexpr CellCode CELL_BOX = 32;
inline constexpr CellCode CELL_GOAL = 64;
inline constexpr CellCode CELL_BOX_ON_GOAL = 96;
inline constexpr CellCode CELL_OUTSIDE = 255;

inline constexpr CellCode TERRAIN_MASK = 0x1F;
inline constexpr CellCode BOX_BIT = 0x20;
inline constexpr CellCode GOAL_BIT = 0x40;

// What a cell holds, asked in one way everywhere. A cell is a wall of any
// code or open ground; an open cell may hold a box and a goal (a wall may
// carry the goal bit too, as CELL_OUTSIDE does).
constexpr bool isWall(CellCode c) {
    return (c & TERRAIN_MASK) != 0;
}
constexpr bool isOpen(CellCode c) {
    return (c & TERRAIN_MASK) == 0;
}
constexpr bool hasBox(CellCode c) {
    return (c & BOX_BIT) != 0;
}
constexpr bool hasGoal(CellCode c) {
    return (c & GOAL_BIT) != 0;
}
// Where the player may step: open and without a box.
constexpr bool isFreeCell(CellCode c) {
    return (c & (TERRAIN_MASK | BOX_BIT)) == 0;
}

class Level {
  public:
    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    virtual ~Level() = default;

    // Line and level numbers are 64-bit so that huge files cannot wrap them.
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::int64_t levelNumber = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t playerCell = -1;
    bool mouse = true;
    // Set instead of a grid when the level exceeds the size limits; such a
    // level has no cells and no player.
    bool tooLarge = false;
    // Set instead of a grid for a level handed out again from what a first
    // reading of its file kept (pipeline/file_plan.h) without being read:
    // a valid level of which nothing needs more than its number and lines,
    // which alone it holds.
    bool unbuilt = false;
    // Where its first row starts in its file, and where the line after its
    // last row starts.
    std::uint64_t firstByte = 0;
    std::uint64_t rowsEnd = 0;
    std::string author;
    // Its Title key, when one follows it.
    std::string title;
    // Its title line (title_line.h), or empty.
    std::string titleLine;
    std::vector<CellCode> cells;
};

// The level's title as krovane-inspect names it: its Title key, else its
// title line; empty when it has neither. An empty Title key is none.
inline const std::string& displayTitle(const Level& level) {
    return level.title.empty() ? level.titleLine : level.title;
}

// `spare` emptied as a new level is, its buffers kept; a new level when
// there is no spare.
std::unique_ptr<Level> reuseLevel(std::unique_ptr<Level> spare);

// Copies the grid fields, the level number and the mouse flag; nothing else.
std::unique_ptr<Level> copyLevel(const Level& source);

}  // namespace krovane::collection
