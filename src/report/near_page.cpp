#include "report/near_page.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

#include "near/placement_search.h"
#include "report/hex_svg.h"
#include "report/near_text.h"
#include "support/text.h"

namespace krovane::report {

namespace {

// The most cells a drawing shows across or down; a larger level is drawn
// as a window around what differs, so that a page grows with the number of
// relations, not with the size of the levels.
constexpr std::int32_t WINDOW = 40;

constexpr canonical::AxialPoint STEPS[6] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};

// One side's area placed in the first side's coordinates, with the cells to
// outline and to shade.
struct PlacedArea {
    std::vector<near::AreaCell> cells;
    canonical::AxialPoint player;
    std::vector<canonical::AxialPoint> marks;
    std::vector<canonical::AxialPoint> shaded;
};

PlacedArea placeArea(const near::NearArea& area, canonical::AxialPoint player,
                     const near::AreaPlacement& placement) {
    PlacedArea placed;
    for (const near::AreaCell& cell : area.cells) {
        placed.cells.push_back({placement.apply(cell.at()), cell.contents()});
    }
    placed.player = placement.apply(player);
    return placed;
}

// The cells the player walks to without pushing a box.
std::vector<canonical::AxialPoint> playerRegionOf(const PlacedArea& area) {
    std::vector<near::AreaCell> cells = area.cells;
    const auto byRows = [](const near::AreaCell& a, const near::AreaCell& b) {
        return std::make_pair(a.at().r, a.at().q) < std::make_pair(b.at().r, b.at().q);
    };
    std::sort(cells.begin(), cells.end(), byRows);
    std::vector<bool> seen(cells.size(), false);
    const auto find = [&](canonical::AxialPoint p) -> std::ptrdiff_t {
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
    for (std::size_t next = 0; next < region.size(); ++next) {
        for (const canonical::AxialPoint step : STEPS) {
            const canonical::AxialPoint p{region[next].q + step.q, region[next].r + step.r};
            const std::ptrdiff_t i = find(p);
            if (i < 0 || seen[static_cast<std::size_t>(i)]) continue;
            seen[static_cast<std::size_t>(i)] = true;
            region.push_back(p);
        }
    }
    return region;
}

// Outline and shade flags of a drawing's tiles.
constexpr std::uint8_t OUTLINE = 1;
constexpr std::uint8_t SHADE = 2;

struct MarkedPicture {
    canonical::CanonicalPicture picture;
    std::vector<std::uint8_t> marks;
};

struct AlignedPictures {
    std::vector<MarkedPicture> pictures;
    // The whole frame's size when only a window of it is drawn; 0 otherwise.
    std::int32_t fullWidth = 0;
    std::int32_t fullHeight = 0;
};

// The rows and columns a drawing spans; empty until a point is included.
struct Frame {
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
        for (const canonical::AxialPoint mark : area.marks) frame.include(mark);
    }
    return frame;
}

// Along one axis of [min, max], at most WINDOW wide, centred on [low, high]
// as far as the frame allows.
std::pair<std::int32_t, std::int32_t> axisWindow(std::int32_t low, std::int32_t high,
                                                 std::int32_t min, std::int32_t max) {
    if (max - min + 1 <= WINDOW) return {min, max};
    const std::int32_t start = std::clamp((low + high) / 2 - WINDOW / 2, min, max - WINDOW + 1);
    return {start, start + WINDOW - 1};
}

// A window of `frame` about the marks (or the players, when nothing differs).
Frame windowOf(const Frame& frame, const std::vector<PlacedArea>& areas) {
    Frame focus;
    for (const PlacedArea& area : areas) {
        for (const canonical::AxialPoint mark : area.marks) focus.include(mark);
        if (area.marks.empty()) focus.include(area.player);
    }
    Frame window;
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
    picture.firstRowParity = canonical::hex::rowParity(frame.minR);
    picture.tiles.assign(static_cast<std::size_t>(picture.width) * picture.height,
                         canonical::Tile::None);
    drawn.marks.assign(picture.tiles.size(), 0);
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
    for (const canonical::AxialPoint mark : area.marks) markTile(drawn, frame, mark, OUTLINE);
    for (const canonical::AxialPoint cell : area.shaded) markTile(drawn, frame, cell, SHADE);
    return drawn;
}

// The areas drawn over one frame, so that their drawings line up: each open
// cell, a wall on every cell next to one, and the marks (a marked cell that
// is not open is drawn as wall). A frame wider or taller than WINDOW is cut
// to a window about the marks (or the players, when nothing differs).
AlignedPictures alignedPictures(const std::vector<PlacedArea>& areas) {
    AlignedPictures aligned;
    Frame frame = frameOf(areas);
    if (frame.empty()) return aligned;
    if (frame.width() > WINDOW || frame.height() > WINDOW) {
        aligned.fullWidth = frame.width();
        aligned.fullHeight = frame.height();
        frame = windowOf(frame, areas);
    }
    for (const PlacedArea& area : areas) aligned.pictures.push_back(drawOver(frame, area));
    return aligned;
}

// One figure per side: its first level drawn, every level of the side
// named beneath, with its lines and title.
void writeFigures(const TextSink& sink, const near::NearSearch& search,
                  const std::vector<std::span<const std::size_t>>& sides,
                  const std::vector<PlacedArea>& placed) {
    const AlignedPictures aligned = alignedPictures(placed);
    std::string page = "<div class=\"members\">\n";
    for (std::size_t i = 0; i < sides.size() && i < aligned.pictures.size(); ++i) {
        const near::NearLevel& first = search.levels[sides[i].front()];
        page += "<figure>";
        page += drawingSvg(aligned.pictures[i].picture,
                           support::levelName(search.files[first.file], first.levelNumber),
                           &aligned.pictures[i].marks);
        page += "<figcaption>";
        for (std::size_t k = 0; k < sides[i].size(); ++k) {
            const near::NearLevel& level = search.levels[sides[i][k]];
            if (k > 0) page += "<br/>";
            support::appendFormat(
                page, "%s, lines %lld - %lld",
                escapeHtml(support::levelName(search.files[level.file], level.levelNumber)).c_str(),
                static_cast<long long>(level.firstLine), static_cast<long long>(level.lastLine));
            if (!level.title.empty()) page += " <cite>" + escapeHtml(level.title) + "</cite>";
        }
        page += "</figcaption></figure>\n";
    }
    page += "</div>\n";
    if (aligned.fullWidth > 0) {
        support::appendFormat(
            page,
            "<p class=\"note\">A window of at most %d by %d cells around what differs; "
            "the drawing is %d by %d cells.</p>\n",
            WINDOW, WINDOW, aligned.fullWidth, aligned.fullHeight);
    }
    sink(page);
}

// A pair: the first puzzle's first level as it is, the second's placed over
// it; a "player elsewhere" pair shades both players' regions.
void writePair(const TextSink& sink, const near::NearSearch& search, const near::PuzzlePair& pair) {
    const near::NearLevel& first = search.firstLevelOf(pair.first);
    const near::NearLevel& second = search.firstLevelOf(pair.second);
    const near::NearArea& areaA = search.layouts[first.layout];
    const near::NearArea& areaB = search.layouts[second.layout];
    std::vector<canonical::AxialPoint> marks;
    near::compareAt(areaA, areaB, pair.placement(), near::CellView::Contents, &marks);
    std::vector<PlacedArea> placed = {placeArea(areaA, first.player, {}),
                                      placeArea(areaB, second.player, pair.placement())};
    for (PlacedArea& area : placed) {
        area.marks = marks;
        if (pair.playerElsewhere) area.shaded = playerRegionOf(area);
    }
    writeFigures(sink, search, {search.membersOf(pair.first), search.membersOf(pair.second)},
                 placed);
}

// A group: each side's first level placed over the group's first, by the
// relation that joins them; the outlines show where a level of the board
// differs from the first. A reverse is compared as a reverse, so nothing is
// outlined that the legend does not explain.
void writeGroup(const TextSink& sink, const near::NearSearch& search, const near::NearGroup& group,
                near::PlacementSearch& placements) {
    const near::NearLevel& first = search.levels[group.front().front()];
    const near::NearArea& areaA = search.layouts[first.layout];
    const bool reversed = search.relation == near::NearRelation::Reversed;
    std::vector<PlacedArea> placed;
    std::vector<std::span<const std::size_t>> sides;
    for (std::size_t s = 0; s < group.size(); ++s) {
        const near::NearLevel& member = search.levels[group[s].front()];
        const near::NearArea& area = search.layouts[member.layout];
        const near::CellView view = !reversed ? near::CellView::Board
                                    : s == 0  ? near::CellView::Contents
                                              : near::CellView::Reversed;
        near::ClosestPlacement closest;
        placements.closest(areaA, area, 0, view, closest);
        PlacedArea& drawn = placed.emplace_back(placeArea(area, member.player, closest.placement));
        if (!reversed)
            near::compareAt(areaA, area, closest.placement, near::CellView::Contents, &drawn.marks);
        sides.emplace_back(group[s]);
    }
    // Each outline shows on the first drawing too.
    for (std::size_t i = 1; i < placed.size(); ++i) {
        for (const canonical::AxialPoint mark : placed[i].marks) {
            if (std::find(placed[0].marks.begin(), placed[0].marks.end(), mark) ==
                placed[0].marks.end()) {
                placed[0].marks.push_back(mark);
            }
        }
    }
    writeFigures(sink, search, sides, placed);
}

std::string legendItem(canonical::Tile tile, std::uint8_t marks, const char* text) {
    canonical::CanonicalPicture picture;
    picture.width = picture.height = 1;
    picture.tiles = {tile};
    const std::vector<std::uint8_t> flags = {marks};
    return "<span>" + drawingSvg(picture, text, &flags) + text + "</span>";
}

// The page's title for the search's relation.
const char* pageTitle(near::NearRelation relation) {
    return relation == near::NearRelation::Similar    ? "Krovane near duplicates"
           : relation == near::NearRelation::Reversed ? "Krovane levels and their reverses"
                                                      : "Krovane levels on one board";
}

// What the drawings show: the tiles, and the outlines and shades the
// relation's drawings use.
std::string legend(near::NearRelation relation) {
    std::string page = "<p class=\"legend\">";
    page += legendItem(canonical::Tile::Wall, 0, "wall");
    page += legendItem(canonical::Tile::Floor, 0, "floor");
    page += legendItem(canonical::Tile::Goal, 0, "goal");
    page += legendItem(canonical::Tile::Box, 0, "box");
    page += legendItem(canonical::Tile::Player, 0, "player");
    if (relation == near::NearRelation::Similar) {
        page += legendItem(canonical::Tile::Floor, OUTLINE,
                           "outlined: the cell differs between the two");
        page += legendItem(canonical::Tile::Floor, SHADE,
                           "shaded: where the player walks without pushing a box (player "
                           "elsewhere)");
    } else if (relation != near::NearRelation::Reversed) {
        page += legendItem(canonical::Tile::Floor, OUTLINE,
                           "outlined: the cell differs from the group's first level");
    }
    return page + "</p>\n";
}

// How the drawings of a relation are placed.
const char* placementNote(near::NearRelation relation) {
    if (relation == near::NearRelation::Similar) {
        return "<p>The second puzzle of each pair is turned and placed to match the first; each "
               "drawing names every copy of its puzzle beneath it.</p>\n";
    }
    if (relation == near::NearRelation::Reversed) {
        return "<p>The levels after \"and\" are the first ones with every box turned into a goal "
               "and every goal into a box, turned and placed to match them.</p>\n";
    }
    return "<p>Every puzzle of the board is turned and placed to match the first.</p>\n";
}

// The page up to its first relation: the style, the summary, how many are
// drawn, the legend and how the drawings are placed.
std::string pageHead(const near::NearSearch& search, std::size_t shown) {
    const char* title = pageTitle(search.relation);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    support::appendFormat(page, "<title>%s</title>\n<style>", title);
    page += PAGE_STYLE;
    page += MARK_STYLE;
    support::appendFormat(page, "</style>\n</head>\n<body>\n<h1>%s</h1>\n", title);
    page += "<p class=\"summary\">" + escapeHtml(nearSummary(search)) + "</p>\n";
    const std::size_t relations =
        search.relation == near::NearRelation::Similar ? search.pairsFound : search.groups.size();
    if (shown < relations) {
        support::appendFormat(page, "<p>The %llu closest are drawn.</p>\n",
                              static_cast<unsigned long long>(shown));
    }
    return page + legend(search.relation) + placementNote(search.relation);
}

}  // namespace

void writeNearPage(const near::NearSearch& search, std::size_t shown, const TextSink& sink) {
    const bool pairs = search.relation == near::NearRelation::Similar;
    const bool reversed = search.relation == near::NearRelation::Reversed;
    sink(pageHead(search, shown));
    for (std::size_t p = 0; pairs && p < search.pairs.size() && p < shown; ++p) {
        sink("<section>\n<h2>" + escapeHtml(pairHeading(search, search.pairs[p], p + 1)) +
             "</h2>\n");
        writePair(sink, search, search.pairs[p]);
        sink("</section>\n");
    }
    near::PlacementSearch placements;
    for (std::size_t g = 0; !pairs && g < search.groups.size() && g < shown; ++g) {
        sink("<section>\n<h2>" + escapeHtml(groupHeading(search.groups[g], g + 1)) +
             (reversed ? ", boxes and goals swapped" : ", one board") + "</h2>\n");
        writeGroup(sink, search, search.groups[g], placements);
        sink("</section>\n");
    }
    sink("</body>\n</html>\n");
}

}  // namespace krovane::report
