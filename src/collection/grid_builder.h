// Turns the text rows of one level into a bordered hexagonal grid: every cell
// takes two character columns and alternate rows are indented by half a cell.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collection/level.h"

namespace krovane {

// Largest grid interior, in cells, that a level may have in either direction.
inline constexpr std::int32_t MAX_GRID_SIDE = 4096;

// Builds level `levelNumber` from `rows` (tabs expanded, each holding a '#').
// Returns null when no cell remains; a level whose interior would exceed
// MAX_GRID_SIDE comes back marked `tooLarge`, gridless.
// `spare`, when given, is a level no longer needed: it is emptied and filled
// again, keeping its buffers.
std::unique_ptr<Level> buildGrid(std::span<const std::string> rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare = nullptr);

// The same from rows without trailing spaces, as the collection reader
// keeps them.
std::unique_ptr<Level> buildGrid(std::span<const std::string_view> rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare = nullptr);

}  // namespace krovane
