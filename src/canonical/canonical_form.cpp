/*
 * Computes a level's canonical form by a fast route or a whole-grid one, and finds the cell that
 * stands for the player's region. Both routes first refuse a level whose player is not inside the
 * border. The fast one lists the player's area, places its orientations, chooses among them and
 * settles ties before taking the result out; when the listing fails, the whole-grid route takes
 * over. The steps share the workspace's walk and choice, so their order matters.
 */
#include "canonical/canonical_form.h"

#include "canonical/hex_grid.h"

namespace krovane::canonical {

bool hasCanonicalForm(const collection::Level& level) {
    // The width test must come before the division by width below. In a 5 x 5 grid, cell 7 is
    // column 2, row 1 and passes; cell 9 is column 4, past the last inner column 3, and fails.
    if (level.cells.empty() || level.width < 3 || level.playerCell < 0) return false;
    const auto [column, row] = hex::cellPosition(level.playerCell, level.width);
    return row >= 1 && row <= level.height - 2 && column >= 1 && column <= level.width - 2;
}

std::optional<CanonicalForm> CanonicalWorkspace::computeCanonicalForm(
    const collection::Level& level, std::vector<collection::CellCode>* cells, KeyBuffer* spareKey,
    CanonicalStatistics* statistics) {
    if (!hasCanonicalForm(level)) return std::nullopt;
    CanonicalStatistics uncounted;
    CanonicalStatistics& counts = statistics != nullptr ? *statistics : uncounted;
    if (!area_.list(level, walk_)) {
        ++counts.wholeGrid;
        return wholeGrid_.compute(level, walk_, choice_, cells, spareKey);
    }
    ++counts.fast;
    const hex::CellPosition playerAt = hex::cellPosition(level.playerCell, level.width);
    choice_.start();
    placement_.placeTwelve(area_, hex::toDoubled(playerAt.column, playerAt.row), counts);
    choice_.chooseAmong(placement_, counts);
    if (choice_.hasTies()) choice_.settleTies(level, walk_, counts);
    // Waits until ties are settled, so that the variant code read here is the final one, and runs
    // before takeBest is handed `cells`.
    if (cells != nullptr && choice_.hasBest()) {
        placement_.placeAreaCells(area_, choice_.bestVariantCode(), choice_.bestBounds(),
                                  choice_.bestCells());
    }
    return choice_.takeBest(cells, spareKey);
}

std::optional<CanonicalForm> CanonicalWorkspace::computeCanonicalFormByTransforms(
    const collection::Level& level, std::vector<collection::CellCode>* cells, KeyBuffer* spareKey) {
    if (!hasCanonicalForm(level)) return std::nullopt;
    return wholeGrid_.compute(level, walk_, choice_, cells, spareKey);
}

std::int32_t playerRegionCell(const std::vector<collection::CellCode>& cells, std::int32_t width,
                              std::int32_t height, std::int32_t playerCell, HexWalk& walk) {
    // Row masks for grids up to 64 cells wide; a framed grid walked cell by
    // cell for the rest.
    const std::int32_t first = walk.firstReachedCell(cells, width, height, playerCell);
    if (first >= 0) return first;
    collection::Level framed;
    framed.width = width + hex::FRAME_COLUMNS;
    framed.height = height + hex::FRAME_ROWS;
    framed.cells = hex::frameGrid(cells, width, height, collection::CELL_BLOCKED);
    const std::int32_t start = hex::framedCell(playerCell, width);
    // The walk marks its start without testing it, so from a blocked cell it would flood the
    // neighbours' region instead.
    if (!collection::isFreeCell(framed.cells[static_cast<std::size_t>(start)])) return playerCell;
    const std::vector<collection::CellCode>& reached = walk.floodReach(framed, start);
    // Ascending indices are row order, so the first marked cell is the answer. At width 70, cell 0
    // is looked up at framed cell 2 * 72 + 1 = 145.
    for (std::int32_t cell = 0; cell < width * height; ++cell) {
        if (reached[static_cast<std::size_t>(hex::framedCell(cell, width))] == MARK_VISITED) {
            return cell;
        }
    }
    return playerCell;
}

std::optional<CanonicalForm> computeCanonicalForm(const collection::Level& level,
                                                  std::vector<collection::CellCode>* cells) {
    CanonicalWorkspace workspace;
    return workspace.computeCanonicalForm(level, cells);
}

std::optional<CanonicalForm> computeCanonicalFormByTransforms(
    const collection::Level& level, std::vector<collection::CellCode>* cells) {
    CanonicalWorkspace workspace;
    return workspace.computeCanonicalFormByTransforms(level, cells);
}

}  // namespace krovane::canonical
