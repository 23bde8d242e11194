// Turns the text rows of one level into a bordered hexagonal grid: every cell
// takes two character columns and alternate rows are indented by half a cell.
#pragma once

#include <algorithm>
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
    // first '#' at `firstWall` (SIZE_MAX for none). The leftmost wall moves
    // back and forth between the rows of a hexagonal level, so neither
    // choice branches.
    void addRow(std::size_t row, std::size_t firstWall, std::size_t length) {
        maxLength = std::max(maxLength, length);
        const bool leftmost = firstWall <= margin && firstWall != SIZE_MAX;
        margin = leftmost ? firstWall : margin;
        referenceRow = leftmost ? row : referenceRow;
    }
};

// The rows of one level as the collection reader gathers them, each without
// its trailing spaces, measured as they come. A row is copied into the
// rows' own text, or, when its bytes stay where they are (in the line
// reader's buffer) for as long as the level is open, only pointed at:
// keepText() copies such rows before their bytes go, in one piece, since
// they lie in order in one buffer. The grid builder reads every row 32
// characters at a time past its end: its own text is padded for that, and
// rows pointed at must have PADDING readable bytes behind them.
class LevelRows {
  public:
    // Readable characters the grid builder needs behind a row's end.
    static constexpr std::size_t PADDING = 32;

    // Row `rowCount()` (no trailing spaces), its first '#' at `firstWall`,
    // copied.
    void add(std::string_view row, std::size_t firstWall) {
        assert(row.empty() || row.back() != ' ');
        keepText();
        layout_.addRow(spans_.size(), firstWall, row.size());
        spans_.push_back({text_.size(), row.size()});
        text_.append(row);
    }
    // The same for a row whose bytes, and PADDING bytes behind them, stay
    // put until keepText() or clear(), after the rows pointed at before it:
    // pointed at while every row so far is, copied otherwise.
    void addInPlace(std::string_view row, std::size_t firstWall) {
        if (spans_.empty()) {
            base_ = row.data();
        } else if (base_ == nullptr) {
            add(row, firstWall);
            return;
        }
        assert(row.empty() || row.back() != ' ');
        assert(row.data() >= base_);
        layout_.addRow(spans_.size(), firstWall, row.size());
        spans_.push_back({static_cast<std::size_t>(row.data() - base_), row.size()});
    }
    // The rows pointed at are copied, with the bytes between them, so that
    // each keeps its offset.
    void keepText() {
        if (base_ == nullptr) return;
        text_.assign(base_, spans_.back().begin + spans_.back().length);
        base_ = nullptr;
    }

    std::size_t rowCount() const { return spans_.size(); }
    std::string_view row(std::size_t r) const {
        const char* base = base_ != nullptr ? base_ : text_.data();
        return std::string_view(base + spans_[r].begin, spans_[r].length);
    }

    // Ready for the next level, keeping the buffers.
    void clear() {
        text_.clear();
        spans_.clear();
        base_ = nullptr;
        layout_ = TextLayout();
    }
    // Ready for the next level, giving the buffers back (after a level too
    // large to keep).
    void release() {
        clear();
        text_.shrink_to_fit();
        spans_.shrink_to_fit();
    }

  private:
    friend std::unique_ptr<Level> buildGrid(LevelRows& rows, std::int64_t levelNumber,
                                            std::unique_ptr<Level> spare);
    struct Span {
        std::size_t begin = 0;
        std::size_t length = 0;
    };
    std::string text_;
    std::vector<Span> spans_;
    // Where the rows pointed at are, or null when the rows are copied.
    const char* base_ = nullptr;
    TextLayout layout_;
};

// The same from the reader's rows. Where SSE2 is built every row is placed
// eight pairs at a time, whatever its length; the result equals that of
// the overloads above.
std::unique_ptr<Level> buildGrid(LevelRows& rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare);

}  // namespace krovane::collection
