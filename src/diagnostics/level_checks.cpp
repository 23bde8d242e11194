/*
 * Checks one level for cells off the hexagonal grid, extra player marks, unequal boxes and goals,
 * and an area open to the outside. The first two checks compare the drawn rows with what the grid
 * made of them. The other two work on the cells that a flood fill from the player reaches, so they
 * run only after the fill and only when there is a player. The checks share scratch lists: queue_
 * keeps the filled area, while each check that gathers line numbers refills lines_.
 */
#include "diagnostics/level_checks.h"

#include <algorithm>
#include <array>

#include "diagnostics/wording.h"
#include "support/text.h"

namespace krovane::diagnostics {

namespace {

using collection::CellCode;

// The six neighbours of interior cell `i` of a grid `width` wide, by the
// grid convention: odd rows lie half a cell to the right.
std::array<std::int32_t, 6> neighbours(std::int32_t i, std::int32_t width) {
    // In a grid 10 wide, cell 23 lies in row 2 and has 12 and 13 above it and 32 and 33 below;
    // cell 33 in row 3 has 23 and 24 above and 43 and 44 below. Nothing is tested against the
    // bounds, so the cell must not lie on the grid's border.
    const std::int32_t p = (i / width) & 1;
    return {i - 1, i + 1, i - width + p - 1, i - width + p, i + width + p - 1, i + width + p};
}

const char* verb(std::size_t count, const char* one, const char* many) {
    return count == 1 ? one : many;
}

std::size_t firstNonSpace(std::string_view row) {
    const std::size_t first = row.find_first_not_of(' ');
    return first == std::string_view::npos ? SIZE_MAX : first;
}

}  // namespace

void LevelChecks::check(const LevelText& text, const collection::Level& level,
                        std::string_view file, std::vector<Warning>& out) {
    // These pointers serve the checks below during this call; each call sets them anew.
    text_ = &text;
    level_ = &level;
    file_ = file;
    out_ = &out;
    checkGrid();
    checkPlayers();
    // The fill needs a cell to start from; -1 or any other negative index would be used as an
    // offset into the cells.
    if (level.playerCell < 0) return;
    markPlayerArea();
    checkBoxesAndGoals();
    checkAreaEdge();
}

void LevelChecks::checkGrid() {
    const collection::LevelRows& rows = text_->rows;
    collection::TextLayout layout;
    // All rows go in before the layout is used, since any of them may move the reference row or
    // the margin.
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        layout.addRow(r, firstNonSpace(rows.row(r)), rows.row(r).size());
    }
    lines_.clear();
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        const std::string_view row = rows.row(r);
        // Cells stand two columns apart and shift by one from row to row. With the reference on
        // row 4 and a margin of 2, row 2 has its cells at columns 2, 4, 6 and row 3 at 3, 5, 7; a
        // character at column 4 of row 3 is off the grid.
        const std::size_t parity =
            (r > layout.referenceRow ? r - layout.referenceRow : layout.referenceRow - r) & 1;
        for (std::size_t c = layout.margin; c < row.size(); ++c) {
            if (row[c] != ' ' && ((c - layout.margin) & 1) != parity) {
                lines_.push_back(text_->firstLine + static_cast<std::int64_t>(r));
                // One stray cell is enough: each line is listed once, in rising order, as add()
                // needs.
                break;
            }
        }
    }
    if (lines_.empty()) return;
    const std::int64_t reference =
        text_->firstLine + static_cast<std::int64_t>(layout.referenceRow);
    std::string message = capitalised(describeLines(lines_));
    message += verb(lines_.size(), " holds", " hold");
    message += " cells half a cell off the hexagonal grid that line " + std::to_string(reference) +
               " sets (the lowest row whose first wall stands furthest left), so they are read "
               "half a cell aside: move them by one column, so that each row's cells stand "
               "between those of the rows next to it.";
    message += tabNote();
    add(Kind::OffGrid, lines_, std::move(message));
}

void LevelChecks::checkPlayers() {
    const collection::LevelRows& rows = text_->rows;
    lines_.clear();
    std::size_t marks = 0;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        const std::string_view row = rows.row(r);
        // The marks are counted in the text, because the grid keeps one player at most. Two marks
        // in one row count as two but list their line once.
        const auto inRow = static_cast<std::size_t>(std::count(row.begin(), row.end(), '@') +
                                                    std::count(row.begin(), row.end(), '+'));
        if (inRow == 0) continue;
        marks += inRow;
        lines_.push_back(text_->firstLine + static_cast<std::int64_t>(r));
    }
    if (marks < 2) return;
    std::string message = std::to_string(marks) + " player marks, on " + describeLines(lines_) +
                          ", but a level has one player: ";
    if (level_->playerCell >= 0) {
        const std::int64_t kept = text_->firstLine + level_->playerCell / level_->width - 1;
        message += "it is read with the one on line " + std::to_string(kept) +
                   " (the lowest, then the leftmost), and the others as floor, or as goals "
                   "where they are '+'.";
    } else {
        message += "none of them stands where a cell is read, so the level has no player.";
    }
    message += " Keep one mark; a level for several pushers cannot be written in this format.";
    add(Kind::SeveralPlayers, lines_, std::move(message));
}

void LevelChecks::markPlayerArea() {
    const std::vector<CellCode>& cells = level_->cells;
    inArea_.assign(cells.size(), 0);
    queue_.clear();
    inArea_[static_cast<std::size_t>(level_->playerCell)] = 1;
    queue_.push_back(level_->playerCell);
    // Nothing is taken off the queue, so at the end it lists the whole area for the checks that
    // follow. An index is used because push_back may move the storage.
    for (std::size_t head = 0; head < queue_.size(); ++head) {
        for (std::int32_t next : neighbours(queue_[head], level_->width)) {
            const auto n = static_cast<std::size_t>(next);
            if (inArea_[n] == 0 && collection::isOpen(cells[n])) {
                // Marked when queued, not when visited, so that a cell with several neighbours in
                // the area enters the queue once.
                inArea_[n] = 1;
                queue_.push_back(next);
            }
        }
    }
}

void LevelChecks::checkBoxesAndGoals() {
    long long boxes = 0;
    long long goals = 0;
    // Boxes and goals outside the area do not count, and a box on a goal counts on both sides.
    for (std::int32_t cell : queue_) {
        const CellCode code = level_->cells[static_cast<std::size_t>(cell)];
        boxes += collection::hasBox(code) ? 1 : 0;
        goals += collection::hasGoal(code) ? 1 : 0;
    }
    if (boxes == goals) return;
    const long long missing = boxes > goals ? boxes - goals : goals - boxes;
    std::string message = support::countOf(boxes, "box", "boxes") + " and " +
                          support::countOf(goals, "goal", "goals") +
                          " in the player's area (the cells the player reaches with the boxes "
                          "taken away), but a level needs as many goals as boxes: ";
    // With 5 boxes and 3 goals, 2 are missing: add 2 goals or remove 2 boxes.
    message += boxes > goals ? "add " + support::countOf(missing, "goal", "goals") + " or remove " +
                                   support::countOf(missing, "box", "boxes")
                             : "add " + support::countOf(missing, "box", "boxes") + " or remove " +
                                   support::countOf(missing, "goal", "goals");
    message += ".";
    const std::array<std::int64_t, 2> whole = {
        text_->firstLine, text_->firstLine + static_cast<std::int64_t>(text_->rows.rowCount()) - 1};
    add(Kind::BoxesGoalsUnequal, whole, std::move(message));
}

void LevelChecks::checkAreaEdge() {
    lines_.clear();
    for (std::int32_t cell : queue_) {
        for (std::int32_t next : neighbours(cell, level_->width)) {
            if (level_->cells[static_cast<std::size_t>(next)] == collection::CELL_OUTSIDE) {
                lines_.push_back(text_->firstLine + cell / level_->width - 1);
                // One outside neighbour settles it for this cell, though other cells of the same
                // row may add the line again.
                break;
            }
        }
    }
    if (lines_.empty()) return;
    // The fill visits rows in no fixed order and repeats them; sorting and removing duplicates
    // gives add() the lowest line first and the highest last.
    std::sort(lines_.begin(), lines_.end());
    lines_.erase(std::unique(lines_.begin(), lines_.end()), lines_.end());
    std::string message =
        "The player's area is not closed by walls: it reaches the edge of the drawing on " +
        describeLines(lines_) + ". Close it with walls.";
    message += tabNote();
    add(Kind::AreaAtEdge, lines_, std::move(message));
}

std::string LevelChecks::tabNote() const {
    std::vector<std::int64_t> leading;
    std::vector<std::int64_t> inner;
    for (const RowTab& tab : text_->tabs) {
        const std::int64_t line = text_->firstLine + static_cast<std::int64_t>(tab.row);
        (tab.column == 0 ? leading : inner).push_back(line);
    }
    std::string note;
    if (!leading.empty()) {
        note += capitalised(describeLines(leading)) + verb(leading.size(), " starts", " start") +
                " with a tab, counted as 8 columns";
    }
    if (!inner.empty()) {
        note += note.empty() ? capitalised(describeLines(inner)) : "; " + describeLines(inner);
        note += std::string(verb(inner.size(), " holds", " hold")) +
                " a tab, counted up to the next multiple of 8 columns";
    }
    // Empty without tabs, and otherwise led by a space, so callers can append it to a finished
    // sentence unconditionally.
    return note.empty() ? note : " " + note + ": draw with spaces instead.";
}

// The lines must be in rising order and not empty, as the first and last become the warning's
// range; callers return early when they have none.
void LevelChecks::add(Kind kind, std::span<const std::int64_t> lines, std::string message) {
    out_->push_back(
        Warning{kind, file_, level_->levelNumber, lines.front(), lines.back(), std::move(message)});
}

}  // namespace krovane::diagnostics
