// The checks of one level, on its rows as the collection reader gathered
// them and on the grid that krovane builds from those rows.
//
// Off the grid. Every cell takes two character columns and alternate rows
// are indented by one, so once the margin (the leftmost wall's column) is
// cut away, the rows whose distance from the reference row (the lowest row
// whose first wall stands at the margin) is even hold their cells at even
// columns, and the others at odd columns. The grid builder reads the
// character pair (2j, 2j + 1) as cell j, so a character at the other
// parity is read half a cell aside (and may hide its neighbour in the
// pair); such rows are reported. (Nothing stands left of the margin: each
// row starts with its first wall.) A tab counts up to the next multiple of 8
// columns, which moves a row by an odd number of columns whenever the
// author's editor counted it otherwise, so the rows that hold a tab before
// their last character are named in the messages about the level's shape.
//
// Players. The format has one player per level: the grid builder keeps the
// lowest, then leftmost, mark and reads the others as floor ('@') or goals
// ('+'). Levels drawn for several pushers are reported with their marks.
//
// The player's area: the cells the player reaches with every box removed,
// the puzzle's part of the drawing (krovane walls in the rest). Its boxes
// and goals must be as many, and it must not reach the grid's border ring:
// an area that does is not closed by walls. Levels without a player have no
// area and are not checked for either.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collection/grid_builder.h"
#include "collection/level.h"
#include "diagnostics/warning.h"

namespace krovane::diagnostics {

// A row whose tab stands before its last character.
struct RowTab {
    std::size_t row = 0;     // counted from 0, the level's first row
    std::size_t column = 0;  // where the tab began, after expansion
};

// A level's text: its rows as the reader gathered them (tabs expanded, no
// trailing spaces), the line of its first row and the rows with a tab.
struct LevelText {
    const collection::LevelRows& rows;
    std::int64_t firstLine = 0;
    std::span<const RowTab> tabs;
};

class LevelChecks {
  public:
    // Appends the warnings of `level`, built from `text`, to `out`, in this
    // order: off-grid, several-players, boxes-goals-unequal, area-at-edge.
    void check(const LevelText& text, const collection::Level& level, std::string_view file,
               std::vector<Warning>& out);

  private:
    // Cells half a cell off the grid.
    void checkGrid();
    // More than one player mark.
    void checkPlayers();
    // Marks the cells of the player's area in inArea_.
    void markPlayerArea();
    // As many boxes as goals in the area.
    void checkBoxesAndGoals();
    // No cell of the area next to the border ring.
    void checkAreaEdge();
    // The sentence naming the rows that hold a tab, or empty.
    std::string tabNote() const;
    // A warning about the level, added to out_.
    void add(Kind kind, std::span<const std::int64_t> lines, std::string message);

    // The level being checked.
    const LevelText* text_ = nullptr;
    const collection::Level* level_ = nullptr;
    std::string_view file_;
    std::vector<Warning>* out_ = nullptr;

    // Scratch, kept from level to level.
    std::vector<std::uint8_t> inArea_;
    std::vector<std::int32_t> queue_;
    std::vector<std::int64_t> lines_;
};

}  // namespace krovane::diagnostics
