/*
 * Decides whether player start cells on one canonical grid are joined by a walk. Each route copies
 * the canonical cells into a blocked frame, turns canonical cell numbers into frame indexes, and
 * then walks or floods from the player's cell. playersEquivalent does this afresh for a single
 * pair, PlayerReach::reaches floods once and answers later candidates from the saved marks, and
 * playerRegion reduces a player to one cell number that can be compared directly.
 */
#include "driver/player_equivalence.h"

#include <algorithm>

#include "canonical/hex_walk.h"

namespace krovane {

namespace {

// The level's canonical grid inside a frame of CELL_BLOCKED: two rows on top
// (an even shift keeps every row's parity, so every cell keeps its
// neighbours), one below and one column on each side, so that the walk never
// leaves the grid. The framed level's playerCell is left unset. Null when
// the level has no canonical form.
struct FramedGrid {
    Level level;
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
};

std::unique_ptr<FramedGrid> frameCanonicalGrid(const CanonicalForm& form,
                                               const std::vector<CellCode>& canonical) {
    const std::int32_t W = form.canonicalWidth;
    const std::int32_t H = form.canonicalHeight;
    // The copy loop reads H full rows of W cells, so the size has to match first. A positive W
    // also keeps the later divisions by the canonical width valid.
    if (W <= 0 || canonical.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H)) {
        return nullptr;
    }
    auto framed = std::make_unique<FramedGrid>();
    framed->canonicalWidth = W;
    framed->canonicalHeight = H;
    const std::int32_t framedWidth = W + 2;
    framed->level.width = framedWidth;
    framed->level.height = H + 3;
    framed->level.cells.assign(
        static_cast<std::size_t>(framedWidth) * static_cast<std::size_t>(H + 3), CELL_BLOCKED);
    for (std::int32_t r = 0; r < H; ++r) {
        // Row r lands in frame row r + 2, starting at column 1. With W = 5 the frame is 7 wide, so
        // row 0 starts at index 2 * 7 + 1 = 15.
        std::copy_n(
            canonical.begin() + static_cast<std::ptrdiff_t>(r) * W, W,
            framed->level.cells.begin() + static_cast<std::ptrdiff_t>(r + 2) * framedWidth + 1);
    }
    return framed;
}

std::unique_ptr<FramedGrid> frameCanonicalGrid(const Level& level, CanonicalWorkspace& workspace) {
    std::vector<CellCode> canonical;
    const std::optional<CanonicalForm> form = workspace.computeCanonicalForm(level, &canonical);
    if (!form) return nullptr;
    return frameCanonicalGrid(*form, canonical);
}

// Where a canonical player cell lies in the framed grid.
template <typename Form>
std::int32_t framedIndex(const Form& form, std::int32_t framedWidth) {
    // The offsets must agree with the copy in frameCanonicalGrid. For width 5, cell 7 is row 1,
    // column 2, and in a frame 7 wide it becomes (1 + 2) * 7 + 2 + 1 = 24.
    const std::int32_t row = form.canonicalPlayerCell / form.canonicalWidth;
    const std::int32_t column = form.canonicalPlayerCell % form.canonicalWidth;
    return (row + 2) * framedWidth + column + 1;
}

std::int32_t framedIndex(const IndexEntry& entry, std::int32_t framedWidth) {
    return framedIndex(entry.form, framedWidth);
}

// To be checked before framedIndex: with equal widths a cell number splits into the same row and
// column, and the range keeps the index inside the copied grid. A 5 x 4 grid accepts cells 0 to
// 19.
bool fitsCanonicalGrid(const IndexEntry& entry, const FramedGrid& framed) {
    return entry.form.canonicalWidth == framed.canonicalWidth &&
           entry.form.canonicalPlayerCell >= 0 &&
           entry.form.canonicalPlayerCell < framed.canonicalWidth * framed.canonicalHeight;
}

}  // namespace

bool playersEquivalent(const Level& level, const IndexEntry& entry, const IndexEntry& other) {
    CanonicalWorkspace workspace;
    std::unique_ptr<FramedGrid> framed = frameCanonicalGrid(level, workspace);
    if (!framed || !fitsCanonicalGrid(entry, *framed) || !fitsCanonicalGrid(other, *framed))
        return false;
    const std::int32_t target = framedIndex(other, framed->level.width);
    const std::int32_t start = framedIndex(entry, framed->level.width);
    framed->level.playerCell = target;
    return workspace.walk().walkDistance(framed->level, start, target) >= 0;
}

bool PlayerReach::reaches(const IndexEntry& other) {
    if (!built_) {
        // Set before the steps that can fail, so a level without a usable grid is tried once;
        // reachable_ then stays empty and later calls return false at once.
        built_ = true;
        std::unique_ptr<FramedGrid> framed = frameCanonicalGrid(level_, workspace_);
        if (!framed || !fitsCanonicalGrid(entry_, *framed)) return false;
        framedWidth_ = framed->level.width;
        const std::int32_t start = framedIndex(entry_, framedWidth_);
        if (isFreeCell(framed->level.cells[static_cast<std::size_t>(start)])) {
            const std::vector<CellCode>& reached =
                workspace_.walk().floodReach(framed->level, start);
            // Copied because floodReach returns a reference, while these marks must last for later
            // candidates whatever the shared workspace does next.
            reachable_.assign(reached.begin(), reached.end());
        }
    }
    if (reachable_.empty() || other.form.canonicalWidth + 2 != framedWidth_ ||
        other.form.canonicalPlayerCell < 0) {
        return false;
    }
    // The upper limit of the cell is not tested above, so the index is compared with the size of
    // the marks before it is used.
    const auto target = static_cast<std::size_t>(framedIndex(other, framedWidth_));
    return target < reachable_.size() && reachable_[target] == MARK_VISITED;
}

std::int32_t playerRegion(const CanonicalForm& form, const std::vector<CellCode>& cells,
                          HexWalk& walk) {
    std::unique_ptr<FramedGrid> framed = frameCanonicalGrid(form, cells);
    if (!framed || form.canonicalPlayerCell < 0 ||
        form.canonicalPlayerCell >= framed->canonicalWidth * framed->canonicalHeight) {
        return -1;
    }
    const std::int32_t framedWidth = framed->level.width;
    const std::int32_t start = framedIndex(form, framedWidth);
    if (!isFreeCell(framed->level.cells[static_cast<std::size_t>(start)])) {
        // A player on a cell that is not free starts no flood and is named by its own cell.
        return form.canonicalPlayerCell;
    }
    const std::vector<CellCode>& reached = walk.floodReach(framed->level, start);
    const std::int32_t W = framed->canonicalWidth;
    // Cells are tried in ascending canonical order, so the first marked one is the smallest.
    // Players on cells 12 and 8 of a region whose smallest cell is 6 both give 6.
    for (std::int32_t cell = 0; cell < W * framed->canonicalHeight; ++cell) {
        const auto at = static_cast<std::size_t>((cell / W + 2) * framedWidth + cell % W + 1);
        if (reached[at] == MARK_VISITED) return cell;
    }
    return form.canonicalPlayerCell;
}

}  // namespace krovane
