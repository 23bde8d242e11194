/*
 * Decides whether the players of two levels with one canonical layout can walk to each other, and
 * puts a difference into words. PlayerReach floods once from one player and then looks up each
 * candidate, playerRegion names the region by a cell that can be compared, and playersEquivalent
 * canonicalizes the level again and walks a single pair. The first and the last work on a framed
 * grid, so canonical cell indices have to pass through framedCell before they index it.
 */
#include "puzzle/same_puzzle.h"

#include <algorithm>

#include "canonical/hex_grid.h"

namespace krovane::puzzle {

namespace {

// The level's canonical grid inside a frame of CELL_BLOCKED (canonical::hex::frameGrid),
// so that a walk never leaves it. Empty when the cells do not fit the form.
struct FramedGrid {
    collection::Level level;
    // The size without the frame; level.width and level.height include it.
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
};

bool frameCanonicalGrid(const canonical::CanonicalFields& form,
                        const std::vector<collection::CellCode>& canonical, FramedGrid& framed) {
    const std::int32_t W = form.canonicalWidth;
    const std::int32_t H = form.canonicalHeight;
    // frameGrid gets the size apart from the cells, so a count that disagrees is refused first: a
    // 3 by 2 form needs exactly 6 cells.
    if (W <= 0 || canonical.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H)) {
        return false;
    }
    framed.canonicalWidth = W;
    framed.canonicalHeight = H;
    framed.level.width = W + canonical::hex::FRAME_COLUMNS;
    framed.level.height = H + canonical::hex::FRAME_ROWS;
    framed.level.cells = canonical::hex::frameGrid(canonical, W, H, collection::CELL_BLOCKED);
    return true;
}

// The width must match because framedCell converts an index by it; the height enters only through
// the bound. In a 4 by 3 grid the player's cell must lie in 0 to 11.
bool fitsCanonicalGrid(const canonical::CanonicalFields& form, const FramedGrid& framed) {
    return form.canonicalWidth == framed.canonicalWidth && form.canonicalPlayerCell >= 0 &&
           form.canonicalPlayerCell < framed.canonicalWidth * framed.canonicalHeight;
}

}  // namespace

std::string describeDifference(PuzzleDifference difference, const index::EntryForm& a,
                               const index::EntryForm& b) {
    switch (difference) {
        case PuzzleDifference::Size:
            return "different canonical size (" + std::to_string(a.canonicalWidth) + " x " +
                   std::to_string(a.canonicalHeight) + " and " + std::to_string(b.canonicalWidth) +
                   " x " + std::to_string(b.canonicalHeight) + ")";
        case PuzzleDifference::Layout:
            return "different layout (the keys differ)";
        case PuzzleDifference::PlayerRegion:
            return "players in different regions";
        case PuzzleDifference::None:
            break;
    }
    return {};
}

bool PlayerReach::reaches(const index::EntryForm& other) {
    if (!built_) {
        // Set before the checks, so a form that fails them is not tried again: reachable_ stays
        // empty and later calls answer false at once.
        built_ = true;
        FramedGrid framed;
        if (!frameCanonicalGrid(form_, cells_, framed) || !fitsCanonicalGrid(form_, framed)) {
            return false;
        }
        framedWidth_ = framed.level.width;
        const std::int32_t start =
            canonical::hex::framedCell(form_.canonicalPlayerCell, form_.canonicalWidth);
        if (collection::isFreeCell(framed.level.cells[static_cast<std::size_t>(start)])) {
            const std::vector<collection::CellCode>& reached =
                walk_.floodReach(framed.level, start);
            // floodReach returns a reference and walk_ belongs to the caller, so the copy keeps
            // these marks independent of later walks.
            reachable_.assign(reached.begin(), reached.end());
        }
    }
    // Equal layouts are the caller's business; the width is compared again because the conversion
    // below depends on it.
    if (reachable_.empty() || other.canonicalWidth != form_.canonicalWidth ||
        other.canonicalPlayerCell < 0) {
        return false;
    }
    const auto target = static_cast<std::size_t>(
        canonical::hex::framedCell(other.canonicalPlayerCell, other.canonicalWidth));
    return target < reachable_.size() && reachable_[target] == canonical::MARK_VISITED;
}

std::int32_t playerRegion(const canonical::CanonicalFields& form,
                          const std::vector<collection::CellCode>& cells,
                          canonical::HexWalk& walk) {
    const std::int32_t W = form.canonicalWidth;
    const std::int32_t H = form.canonicalHeight;
    // The result -1 is no cell index, so it cannot be mistaken for a region's smallest cell.
    if (W <= 0 || cells.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H) ||
        form.canonicalPlayerCell < 0 || form.canonicalPlayerCell >= W * H) {
        return -1;
    }
    return canonical::playerRegionCell(cells, W, H, form.canonicalPlayerCell, walk);
}

bool playersEquivalent(const collection::Level& level, const index::IndexEntry& entry,
                       const index::IndexEntry& other) {
    canonical::CanonicalWorkspace workspace;
    std::vector<collection::CellCode> canonical;
    const std::optional<canonical::CanonicalForm> form =
        workspace.computeCanonicalForm(level, &canonical);
    FramedGrid framed;
    // Both entries are held against the grid just computed from the level; if either does not fit,
    // the answer is false without a walk.
    if (!form || !frameCanonicalGrid(*form, canonical, framed) ||
        !fitsCanonicalGrid(entry.form, framed) || !fitsCanonicalGrid(other.form, framed)) {
        return false;
    }
    const std::int32_t target =
        canonical::hex::framedCell(other.form.canonicalPlayerCell, framed.canonicalWidth);
    const std::int32_t start =
        canonical::hex::framedCell(entry.form.canonicalPlayerCell, framed.canonicalWidth);
    framed.level.playerCell = target;
    return workspace.walk().walkDistance(framed.level, start, target) >= 0;
}

}  // namespace krovane::puzzle
