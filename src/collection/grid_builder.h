// Turns the text rows of one level into a bordered hexagonal grid: every cell
// takes two character columns and alternate rows are indented by half a cell.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collection/level.h"

namespace krovane::collection {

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

// The rows of one level as the collection reader gathers them: end to end
// in one text, each without its trailing spaces, measured as they come.
// Building pads the text with spaces, so that every row can be read 32
// characters at a time past its end.
class LevelRows {
  public:
    // Readable characters the grid builder needs behind a row's end.
    static constexpr std::size_t PADDING = 32;

    // Row `rowCount()` (no trailing spaces), its first '#' at `firstWall`.
    void add(std::string_view row, std::size_t firstWall) {
        assert(row.empty() || row.back() != ' ');
        layout_.addRow(ends_.size(), firstWall, row.size());
        text_.append(row);
        ends_.push_back(text_.size());
    }
    std::size_t rowCount() const { return ends_.size(); }
    std::string_view row(std::size_t r) const {
        const std::size_t begin = r == 0 ? 0 : ends_[r - 1];
        return std::string_view(text_).substr(begin, ends_[r] - begin);
    }

    // Ready for the next level, keeping the buffers.
    void clear() {
        text_.clear();
        ends_.clear();
        layout_ = TextLayout();
    }
    // Ready for the next level, giving the buffers back (after a level too
    // large to keep).
    void release() {
        clear();
        text_.shrink_to_fit();
        ends_.shrink_to_fit();
    }

  private:
    friend std::unique_ptr<Level> buildGrid(LevelRows& rows, std::int64_t levelNumber,
                                            std::unique_ptr<Level> spare);
    std::string text_;
    std::vector<std::size_t> ends_;
    TextLayout layout_;
};

// The same from the reader's rows. Where SSE2 is built every row is placed
// eight pairs at a time, whatever its length; the result equals that of
// the overloads above.
std::unique_ptr<Level> buildGrid(LevelRows& rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare);

}  // namespace krovane::collection
