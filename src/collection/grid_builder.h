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

// Where a level's text sits: the margin is the leftmost '#' column, and the
// lowest row that has its first '#' there fixes which rows are the
// half-indented ones. The reader measures its rows as they come, having
// found their first '#' anyway.
struct TextLayout {
    std::size_t margin = SIZE_MAX;
    std::size_t referenceRow = 0;
    std::size_t maxLength = 0;

    // Row `row` (counted from 0, in order) of `length` characters, its
    // first '#' at `firstWall` (SIZE_MAX for none).
    void addRow(std::size_t row, std::size_t firstWall, std::size_t length) {
        if (length > maxLength) maxLength = length;
        if (firstWall != SIZE_MAX && firstWall <= margin) {
            margin = firstWall;
            referenceRow = row;
        }
    }
};

// The same from rows already measured: `layout` must be theirs.
std::unique_ptr<Level> buildGrid(std::span<const std::string_view> rows, const TextLayout& layout,
                                 std::int64_t levelNumber, std::unique_ptr<Level> spare);

}  // namespace krovane
