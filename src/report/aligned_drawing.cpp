/*
 * Draws several areas of hex cells over one shared frame, so that a given cell falls on the same
 * tile in every picture. placeArea first moves each area into common coordinates; marks and shaded
 * cells are not set there and must be in place before alignedPictures runs. That function measures
 * a frame around all areas, cuts it to a window if it is too large, and draws each area over it.
 * The other functions find the cells a player can walk to and write the HTML for the note and the
 * legend.
 */
#include "report/aligned_drawing.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

#include "support/text.h"

namespace krovane::report {

namespace {

// The six neighbours of a hex cell as (q, r) steps, in opposite pairs; (1, 1) and (-1, -1) are
// absent because they lead two cells away.
constexpr canonical::AxialPoint STEPS[6] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};

// The rows and columns a drawing spans; empty until a point is included.
struct Frame {
    // The limits start inverted, so the first point sets all four; until then minR exceeds maxR,
    // which is what empty() tests.
    std::int32_t minR = INT32_MAX, maxR = INT32_MIN, minC = INT32_MAX, maxC = INT32_MIN;

    void include(canonical::AxialPoint p) {
        minR = std::min(minR, p.r), maxR = std::max(maxR, p.r);
        minC = std::min(minC, canonical::columnOfAxial(p)),
        maxC = std::max(maxC, canonical::columnOfAxial(p));
    }
    bool empty() const { return minR > maxR; }
    // Of a frame that is not empty.
    std::int32_t width() const { return maxC - minC + 1; }
    std::int32_t height() const { return maxR - minR + 1; }
    // The index of p's tile in a picture of the frame, or -1 outside it.
    std::ptrdiff_t slot(canonical::AxialPoint p) const {
        const std::int32_t column = canonical::columnOfAxial(p);
        if (p.r < minR || p.r > maxR || column < minC || column > maxC) return -1;
        // Tiles run row by row: with rows 2 to 4 and columns 5 to 8, a point in row 3, column 6
        // has slot 1 * 4 + 1 = 5.
        return static_cast<std::ptrdiff_t>(p.r - minR) * width() + (column - minC);
    }
};

// The frame of every open cell with its ring of walls, and of the marks.
Frame frameOf(const std::vector<PlacedArea>& areas) {
    Frame frame;
    for (const PlacedArea& area : areas) {
        for (const near::AreaCell& cell : area.cells) {
            // The ring of walls: one row and one column beyond every open cell.
            frame.include({cell.at().q - 1, cell.at().r - 1});
            frame.include({cell.at().q + 1, cell.at().r + 1});
            frame.include({cell.at().q + 1, cell.at().r - 1});
            frame.include({cell.at().q - 1, cell.at().r + 1});
        }
        // A mark need not lie near an open cell; without this, one beyond the ring would be
        // dropped when drawn. Shaded cells do not widen the frame.
        for (const canonical::AxialPoint mark : area.marks) frame.include(mark);
    }
    return frame;
}

// Along one axis of [min, max], at most WINDOW_CELLS wide, centred on [low, high]
// as far as the frame allows.
std::pair<std::int32_t, std::int32_t> axisWindow(std::int32_t low, std::int32_t high,
                                                 std::int32_t min, std::int32_t max) {
    // An axis that fits is kept whole. Past this line min lies below max - WINDOW_CELLS + 1, so
    // the clamp's limits are in order.
    if (max - min + 1 <= WINDOW_CELLS) return {min, max};
    // If the window were 10 wide on an axis of 0 to 29, a focus of 12 to 16 would start it at 14 -
    // 5 = 9; a focus of 27 to 29 would give 23, clamped to 20 so that the window ends at 29.
    const std::int32_t start =
        std::clamp((low + high) / 2 - WINDOW_CELLS / 2, min, max - WINDOW_CELLS + 1);
    return {start, start + WINDOW_CELLS - 1};
}

// A window of `frame` about the marks (or the players, when nothing differs).
Frame windowOf(const Frame& frame, const std::vector<PlacedArea>& areas) {
    Frame focus;
    for (const PlacedArea& area : areas) {
        for (const canonical::AxialPoint mark : area.marks) focus.include(mark);
        // Chosen area by area: one area's marks and the player of another without marks can both
        // steer the window.
        if (area.marks.empty()) focus.include(area.player);
    }
    Frame window;
    // Rows and columns are cut separately, so a long, flat drawing keeps its full height.
    std::tie(window.minR, window.maxR) = axisWindow(focus.minR, focus.maxR, frame.minR, frame.maxR);
    std::tie(window.minC, window.maxC) = axisWindow(focus.minC, focus.maxC, frame.minC, frame.maxC);
    return window;
}

// The tile of p in `drawn`, a picture of `frame`, or null outside it.
canonical::Tile* tileAt(MarkedPicture& drawn, const Frame& frame, canonical::AxialPoint p) {
    const std::ptrdiff_t at = frame.slot(p);
    return at < 0 ? nullptr : &drawn.picture.tiles[static_cast<std::size_t>(at)];
}

// Flags p's tile with `bit`, drawing a wall there if it shows nothing.
void markTile(MarkedPicture& drawn, const Frame& frame, canonical::AxialPoint p, std::uint8_t bit) {
    canonical::Tile* tile = tileAt(drawn, frame, p);
    // Cells outside the frame are skipped, which happens once the frame has been cut to a window.
    if (tile == nullptr) return;
    if (*tile == canonical::Tile::None) *tile = canonical::Tile::Wall;
    drawn.marks[static_cast<std::size_t>(frame.slot(p))] |= bit;
}

// One area over `frame`: a wall on every cell next to an open one, the
// open cells, then the marks.
MarkedPicture drawOver(const Frame& frame, const PlacedArea& area) {
    MarkedPicture drawn;
    canonical::CanonicalPicture& picture = drawn.picture;
    picture.width = frame.width();
    picture.height = frame.height();
    // Picture rows count from minR, so the parity of that row has to go along to keep the
    // alternating hex rows aligned.
    picture.firstRowParity = canonical::hex::rowParity(frame.minR);
    picture.tiles.assign(static_cast<std::size_t>(picture.width) * picture.height,
                         canonical::Tile::None);
    // One byte of marks per tile, so a single slot indexes both arrays.
    drawn.marks.assign(picture.tiles.size(), 0);
    // Walls go first: an open cell beside another open one also gets a wall here, which the next
    // loop overwrites.
    for (const near::AreaCell& cell : area.cells) {
        for (const canonical::AxialPoint step : STEPS) {
            canonical::Tile* tile =
                tileAt(drawn, frame, {cell.at().q + step.q, cell.at().r + step.r});
            if (tile != nullptr && *tile == canonical::Tile::None) *tile = canonical::Tile::Wall;
        }
    }
    for (const near::AreaCell& cell : area.cells) {
        if (canonical::Tile* tile = tileAt(drawn, frame, cell.at()))
            *tile = canonical::openTile(cell.contents(),
                                        canonical::AxialPoint(cell.at()) == area.player);
    }
    // Marks come last because markTile puts a wall on a tile that is still None. The bits are
    // combined, so a cell can be both outlined and shaded.
    for (const canonical::AxialPoint mark : area.marks) markTile(drawn, frame, mark, OUTLINED);
    for (const canonical::AxialPoint cell : area.shaded) markTile(drawn, frame, cell, SHADED);
    return drawn;
}

}  // namespace

PlacedArea placeArea(const near::NearArea& area, canonical::AxialPoint player,
                     const near::AreaPlacement& placement) {
    PlacedArea placed;
    for (const near::AreaCell& cell : area.cells) {
        placed.cells.push_back({placement.apply(cell.at()), cell.contents()});
    }
    placed.player = placement.apply(player);
    return placed;
}

// Floods outward from the player over open cells without a box. The sorted copy makes each lookup
// a binary search. The result lists cells in the order they were found, the player's first, and is
// empty when the player's cell is not in the area or holds a box.
std::vector<canonical::AxialPoint> playerRegionOf(const PlacedArea& area) {
    std::vector<near::AreaCell> cells = area.cells;
    const auto byRows = [](const near::AreaCell& a, const near::AreaCell& b) {
        return std::make_pair(a.at().r, a.at().q) < std::make_pair(b.at().r, b.at().q);
    };
    std::sort(cells.begin(), cells.end(), byRows);
    std::vector<bool> seen(cells.size(), false);
    const auto find = [&](canonical::AxialPoint p) -> std::ptrdiff_t {
        // The order looks at position alone, so the probe's contents of 0 have no effect.
        const auto at = std::lower_bound(cells.begin(), cells.end(), near::AreaCell{p, 0}, byRows);
        if (at == cells.end() || canonical::AxialPoint(at->at()) != p ||
            (at->contents() & collection::BOX_BIT) != 0)
            return -1;
        return at - cells.begin();
    };
    std::vector<canonical::AxialPoint> region;
    const std::ptrdiff_t start = find(area.player);
    if (start < 0) return region;
    seen[static_cast<std::size_t>(start)] = true;
    region.push_back(area.player);
    // The region doubles as the queue: cells appended in the loop are visited in turn. Access is
    // by index because push_back may move the elements.
    for (std::size_t next = 0; next < region.size(); ++next) {
        for (const canonical::AxialPoint step : STEPS) {
            const canonical::AxialPoint p{region[next].q + step.q, region[next].r + step.r};
            const std::ptrdiff_t i = find(p);
            if (i < 0 || seen[static_cast<std::size_t>(i)]) continue;
            // Marked when queued, not when visited, so a cell reached from two neighbours enters
            // once.
            seen[static_cast<std::size_t>(i)] = true;
            region.push_back(p);
        }
    }
    return region;
}

AlignedPictures alignedPictures(const std::vector<PlacedArea>& areas) {
    AlignedPictures aligned;
    Frame frame = frameOf(areas);
    // Without a single open cell or mark there is nothing to measure, and the list of pictures
    // stays empty.
    if (frame.empty()) return aligned;
    if (frame.width() > WINDOW_CELLS || frame.height() > WINDOW_CELLS) {
        // The full size is recorded before the cut, and only when there is one; windowNote stays
        // silent while fullWidth is 0.
        aligned.fullWidth = frame.width();
        aligned.fullHeight = frame.height();
        frame = windowOf(frame, areas);
    }
    // Taken after any cut, as the column and then the row of the first tile drawn.
    aligned.origin = {frame.minC, frame.minR};
    for (const PlacedArea& area : areas) aligned.pictures.push_back(drawOver(frame, area));
    return aligned;
}

std::string windowNote(const AlignedPictures& aligned) {
    if (aligned.fullWidth == 0) return "";
    std::string note;
    support::appendFormat(
        note,
        "<p class=\"note\">A window of at most %d by %d cells around what differs; "
        "the drawing is %d by %d cells.</p>\n",
        WINDOW_CELLS, WINDOW_CELLS, aligned.fullWidth, aligned.fullHeight);
    return note;
}

// The flags hold one entry for the picture's one tile. The text is appended as it stands, so it
// must already be valid HTML.
std::string legendItem(canonical::Tile tile, std::uint8_t marks, const char* text) {
    canonical::CanonicalPicture picture;
    picture.width = picture.height = 1;
    picture.tiles = {tile};
    const std::vector<std::uint8_t> flags = {marks};
    return "<span>" + drawingSvg(picture, text, &flags) + text + "</span>";
}

// The paragraph is left open, so a caller can append further items and has to close it.
std::string tileLegend() {
    std::string page = "<p class=\"legend\">";
    page += legendItem(canonical::Tile::Wall, 0, "wall");
    page += legendItem(canonical::Tile::Floor, 0, "floor");
    page += legendItem(canonical::Tile::Goal, 0, "goal");
    page += legendItem(canonical::Tile::Box, 0, "box");
    page += legendItem(canonical::Tile::Player, 0, "player");
    return page;
}

}  // namespace krovane::report
