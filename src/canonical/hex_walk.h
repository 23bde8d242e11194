// Breadth-first walks over a hexagonal grid: the player's area with boxes
// ignored, the cells reachable from a start cell with boxes blocking, and the
// step distance between two cells. A HexWalk owns the walk copy of the grid
// and the work list, and reuses both from walk to walk; one per thread.
// Walks rely on the grid's frame of non-free cells instead of bounds checks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "collection/level.h"

namespace krovane::canonical {

// Written into walk copies for every listed cell; never occurs in a level.
inline constexpr collection::CellCode MARK_VISITED = 29;

class HexWalk {
  public:
    // A copy of the level's cells in which every cell of the player's area
    // (the cells the player could reach if there were no boxes) holds
    // MARK_VISITED. Valid until the next walk.
    const std::vector<collection::CellCode>& floodArea(const collection::Level& level);
    // The cells of the area found by the last floodArea, in walk order.
    std::span<const std::int32_t> areaCells() const { return {areaCells_.data(), areaCount_}; }

    // The player's area of a grid at most 64 cells wide, as one mask per
    // row (bit c for column c), flooded whole rows at a time with bit
    // operations instead of cell by cell: the cells of floodArea within the
    // inner ring. False, with nothing flooded, for a wider grid or a player
    // not on an open cell inside the border. Valid until the next call.
    bool floodAreaRows(const collection::Level& level);
    std::span<const std::uint64_t> areaRows() const { return areaRows_; }

    // The first cell, in row order, that the free cell `start` of a
    // `width` x `height` grid without a frame reaches without pushing a box,
    // flooded as row masks; -1 for a grid wider than 64 cells or a start
    // that is not free, which the caller walks cell by cell instead.
    std::int32_t firstReachedCell(const std::vector<collection::CellCode>& cells,
                                  std::int32_t width, std::int32_t height, std::int32_t start);

    // A copy of the level's cells in which every free cell reachable from the
    // free cell `start` without pushing a box holds MARK_VISITED. Valid until
    // the next walk.
    const std::vector<collection::CellCode>& floodReach(const collection::Level& level,
                                                        std::int32_t start);

    // Steps of a shortest walk from `start` to `target` over free cells, 0
    // when they are the same free cell, -1 when either is not free or none
    // exists.
    std::int32_t walkDistance(const collection::Level& level, std::int32_t start,
                              std::int32_t target);

  private:
    // A walk either steps onto boxes (the area) or stops at them; the area
    // walk also lists every cell it reaches.
    enum class Boxes { Ignored, Block };

    static void sweepRows(std::uint64_t* area, const std::uint64_t* open, std::int32_t from,
                          std::int32_t to, std::int32_t width);
    void startWalk(const collection::Level& level, std::int32_t start, std::int32_t target);
    template <Boxes boxes>
    bool runLayeredWalk();
    template <Boxes boxes>
    bool expandCell(std::int32_t slot, std::int32_t& writePos);

    std::vector<std::uint64_t> openRows_;
    std::vector<std::uint64_t> areaRows_;
    std::vector<collection::CellCode> walkCopy_;
    // Both frontiers: the current one at one end, the next one growing from
    // the other. A slot holds a cell index times two plus its row parity.
    std::vector<std::int32_t> workList_;
    std::vector<std::int32_t> areaCells_;  // sized to the grid; areaCount_ in use
    std::size_t areaCount_ = 0;
    std::int32_t gridWidth_ = 0;
    std::int32_t cellCount_ = 0;
    std::int32_t targetCell_ = -1;
    std::int32_t writeStep_ = 1;
    std::int32_t passCount_ = 0;
};

// One-off walks with a walker of their own, for tests and tools.
std::vector<collection::CellCode> floodArea(const collection::Level& level);
std::int32_t walkDistance(const collection::Level& level, std::int32_t start, std::int32_t target);

}  // namespace krovane::canonical
