/*
 * Turns the result of a near-duplicate search into the text of one HTML page. nearPage writes the
 * head, summary and legend, then one section for each pair and each group. appendPair and
 * appendGroup lay every level's area in the first level's coordinates and collect the differing
 * cells as marks. appendFigures passes those areas to alignedPictures, which draws them over one
 * shared frame, and then writes one captioned figure per level. The search itself is only read;
 * the page string is passed by reference and grows in document order.
 */
#include "audit/near_page.h"

#include <algorithm>
#include <climits>

#include "audit/hex_svg.h"
#include "collection/text.h"

namespace krovane {

namespace {

// One level's area placed in the first level's coordinates, with the cells
// to outline.
struct PlacedArea {
    // Cells, player and marks share one coordinate system, the first level's, so they can be
    // compared and drawn together.
    std::vector<AreaCell> cells;
    AxialPoint player;
    std::vector<AxialPoint> marks;
};

// Moves the cells and the player by the same placement, so the player still falls on its own cell
// afterwards. Contents are copied unchanged, and marks stay empty for the caller to fill.
PlacedArea placeArea(const NearArea& area, AxialPoint player, const Placement& placement) {
    PlacedArea placed;
    for (const AreaCell& cell : area.cells) {
        placed.cells.push_back({placement.apply(cell.at), cell.contents});
    }
    placed.player = placement.apply(player);
    return placed;
}

// Marks run parallel to the picture's tiles, with the same row-by-row index; 1 means the cell is
// outlined.
struct MarkedPicture {
    CanonicalPicture picture;
    std::vector<std::uint8_t> marks;
};

// The areas drawn over one frame, so that their drawings line up: each open
// cell, a wall on every cell next to one, and the marks (a marked cell that
// is not open is drawn as wall).
std::vector<MarkedPicture> alignedPictures(const std::vector<PlacedArea>& areas) {
    // The bounds start inverted, so the first point included sets all four, and they stay inverted
    // when there is nothing to include.
    std::int32_t minR = INT32_MAX, maxR = INT32_MIN, minC = INT32_MAX, maxC = INT32_MIN;
    const auto include = [&](AxialPoint p) {
        minR = std::min(minR, p.r), maxR = std::max(maxR, p.r);
        minC = std::min(minC, columnOfAxial(p)), maxC = std::max(maxC, columnOfAxial(p));
    };
    for (const PlacedArea& area : areas) {
        for (const AreaCell& cell : area.cells) {
            // The ring of walls: one row and one column beyond every open cell.
            include({cell.at.q - 1, cell.at.r - 1});
            include({cell.at.q + 1, cell.at.r + 1});
            include({cell.at.q + 1, cell.at.r - 1});
            include({cell.at.q - 1, cell.at.r + 1});
        }
        // A mark may lie outside this area's own ring, as with a cell that is open only in another
        // level, so the frame has to grow to hold it.
        for (const AxialPoint mark : area.marks) include(mark);
    }
    std::vector<MarkedPicture> pictures;
    // With no cell and no mark the bounds are still inverted, and the width and height below would
    // overflow. The empty result makes appendFigures write no figures.
    if (minR > maxR) return pictures;
    // Both ends count: columns -1 to 3 give a width of 5.
    const std::int32_t width = maxC - minC + 1;
    const std::int32_t height = maxR - minR + 1;
    // Row-by-row index within the frame: with width 5, a point 2 rows below minR and 3 columns
    // right of minC gets 2 * 5 + 3 = 13. Nothing is range-checked here, so each point passed in
    // must lie within the bounds gathered above.
    const auto slot = [&](AxialPoint p) {
        return static_cast<std::size_t>(p.r - minR) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(columnOfAxial(p) - minC);
    };
    for (const PlacedArea& area : areas) {
        MarkedPicture& drawn = pictures.emplace_back();
        CanonicalPicture& picture = drawn.picture;
        picture.width = width;
        picture.height = height;
        // The frame can start on an odd row, since an open cell in row 0 already pulls minR to -1
        // or lower. The picture therefore has to carry the parity of its top row.
        picture.firstRowParity = hex::rowParity(minR);
        picture.tiles.assign(static_cast<std::size_t>(width) * height, Tile::None);
        drawn.marks.assign(picture.tiles.size(), 0);
        static constexpr AxialPoint STEPS[6] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};
        // Walls go down first, around each open cell, even where the neighbour is itself open. The
        // next loop overwrites those tiles, so the two loops must keep this order.
        for (const AreaCell& cell : area.cells) {
            for (const AxialPoint step : STEPS) {
                Tile& tile = picture.tiles[slot({cell.at.q + step.q, cell.at.r + step.r})];
                if (tile == Tile::None) tile = Tile::Wall;
            }
        }
        for (const AreaCell& cell : area.cells) {
            picture.tiles[slot(cell.at)] = openTile(cell.contents, cell.at == area.player);
        }
        // Marks come last, when the open tiles are known: only a tile still empty becomes wall,
        // and an open cell keeps its drawing under the outline.
        for (const AxialPoint mark : area.marks) {
            Tile& tile = picture.tiles[slot(mark)];
            if (tile == Tile::None) tile = Tile::Wall;
            drawn.marks[slot(mark)] = 1;
        }
    }
    return pictures;
}

void appendFigures(std::string& page, const NearSearch& search,
                   const std::vector<std::size_t>& levels, std::vector<PlacedArea> placed) {
    // Pictures come back in the order of the placed areas, so levels and placed must list the same
    // levels in the same order.
    const std::vector<MarkedPicture> pictures = alignedPictures(placed);
    page += "<div class=\"members\">\n";
    // The second bound matters when alignedPictures returns nothing: levels is then longer than
    // pictures.
    for (std::size_t i = 0; i < levels.size() && i < pictures.size(); ++i) {
        const NearLevel& level = search.levels[levels[i]];
        const std::string name = levelName(search.files[level.file], level.levelNumber);
        page += "<figure>";
        page += drawingSvg(pictures[i].picture, name, &pictures[i].marks);
        appendFormat(page, "<figcaption>%s<br/>lines %lld - %lld</figcaption></figure>\n",
                     escapeHtml(name).c_str(), static_cast<long long>(level.firstLine),
                     static_cast<long long>(level.lastLine));
    }
    page += "</div>\n";
}

// A pair: the first as it is, the second placed over it.
void appendPair(std::string& page, const NearSearch& search, const NearPair& pair) {
    const NearLevel& first = search.levels[pair.first];
    const NearLevel& second = search.levels[pair.second];
    const NearArea& areaA = search.layouts[first.layout];
    const NearArea& areaB = search.layouts[second.layout];
    std::vector<AxialPoint> marks;
    // The marks come out in the first level's coordinates, because the placement lays the second
    // area over the first. The players are not passed in, so a pair that differs only by its
    // player is told apart by the drawn player and the heading.
    compareAt(areaA, areaB, pair.placement, CellView::Contents, &marks);
    std::vector<PlacedArea> placed = {placeArea(areaA, first.player, {}),
                                      placeArea(areaB, second.player, pair.placement)};
    // Both drawings get the same marks, so a cell open in just one level is outlined on the other
    // as well, as wall.
    for (PlacedArea& area : placed) area.marks = marks;
    appendFigures(page, search, {pair.first, pair.second}, std::move(placed));
}

// A group: every member placed over the first, by the relation that joins
// them; the outlines show where each differs from the first.
void appendGroup(std::string& page, const NearSearch& search, const std::vector<std::size_t>& group,
                 PlacementSearch& placements) {
    const NearLevel& first = search.levels[group.front()];
    const NearArea& areaA = search.layouts[first.layout];
    // A member of a reversed group may match the first directly or with boxes and goals swapped,
    // so both views are tried, the direct one first.
    const std::vector<CellView> views =
        search.relation == NearRelation::SameBoard
            ? std::vector<CellView>{CellView::Board}
            : std::vector<CellView>{CellView::Contents, CellView::Reversed};
    std::vector<PlacedArea> placed;
    for (const std::size_t m : group) {
        const NearLevel& member = search.levels[m];
        const NearArea& area = search.layouts[member.layout];
        ClosestPlacement closest;
        // The limit of 0 asks for an exact match under the view, and the first view that gives one
        // settles the placement.
        for (const CellView view : views) {
            if (placements.closest(areaA, area, 0, view, closest)) break;
        }
        PlacedArea& drawn = placed.emplace_back(placeArea(area, member.player, closest.placement));
        // The comparison is by contents whichever view placed the member: levels on one board are
        // laid by board alone, yet their differing boxes and goals still get outlined.
        compareAt(areaA, area, closest.placement, CellView::Contents, &drawn.marks);
    }
    // Each outline shows on the first member's drawing too.
    for (std::size_t i = 1; i < placed.size(); ++i) {
        for (const AxialPoint mark : placed[i].marks) {
            // Several members can differ from the first at the same cell, so a mark is added only
            // if it is not there yet.
            if (std::find(placed[0].marks.begin(), placed[0].marks.end(), mark) ==
                placed[0].marks.end()) {
                placed[0].marks.push_back(mark);
            }
        }
    }
    appendFigures(page, search, group, std::move(placed));
}

// Draws a one-tile picture through the same drawingSvg as the levels, so the legend matches the
// figures. The text is added to the page unescaped and must be valid HTML as it stands.
std::string legendItem(Tile tile, bool marked, const char* text) {
    CanonicalPicture picture;
    picture.width = picture.height = 1;
    picture.tiles = {tile};
    const std::vector<std::uint8_t> marks = {static_cast<std::uint8_t>(marked ? 1 : 0)};
    return "<span>" + drawingSvg(picture, text, &marks) + text + "</span>";
}

}  // namespace

std::string nearPage(const NearSearch& search) {
    // The relation alone picks the title, summary, legend wording and introduction; the sections
    // below follow whatever pairs and groups the search holds.
    const bool pairs = search.relation == NearRelation::Similar;
    const char* title = pairs ? "Krovane near duplicates"
                        : search.relation == NearRelation::SameBoard
                            ? "Krovane levels on one board"
                            : "Krovane levels and their reverses";
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    appendFormat(page, "<title>%s</title>\n<style>", title);
    page += PAGE_STYLE;
    page += MARK_STYLE;
    appendFormat(page, "</style>\n</head>\n<body>\n<h1>%s</h1>\n", title);
    const std::string summary =
        pairs ? nearPairsSummary(search) : auditSummary(nearGroupsAudit(search));
    page += "<p class=\"summary\">" + escapeHtml(summary) + "</p>\n";
    page += "<p class=\"legend\">";
    page += legendItem(Tile::Wall, false, "wall");
    page += legendItem(Tile::Floor, false, "floor");
    page += legendItem(Tile::Goal, false, "goal");
    page += legendItem(Tile::Box, false, "box");
    page += legendItem(Tile::Player, false, "player");
    page += legendItem(Tile::Floor, true,
                       pairs ? "outlined: the cell differs between the two levels"
                             : "outlined: the cell differs from the group's first level");
    page += "</p>\n";
    if (pairs) {
        page += "<p>The second level of each pair is turned and placed to match the first.</p>\n";
    } else {
        page += "<p>Every level is turned and placed to match the first of its group.</p>\n";
    }
    // Raised before each use, so headings start at 1; the count would run on from pairs into
    // groups.
    std::size_t number = 0;
    for (const NearPair& pair : search.pairs) {
        page += "<section>\n<h2>" + escapeHtml(pairHeading(pair, ++number)) + "</h2>\n";
        appendPair(page, search, pair);
        page += "</section>\n";
    }
    // One search object is handed to every group in turn instead of being built anew for each.
    PlacementSearch placements;
    for (const std::vector<std::size_t>& group : search.groups) {
        appendFormat(
            page, "<section>\n<h2>Group %llu: %llu levels, %s</h2>\n",
            static_cast<unsigned long long>(++number),
            static_cast<unsigned long long>(group.size()),
            search.relation == NearRelation::SameBoard ? "one board" : "boxes and goals swapped");
        appendGroup(page, search, group, placements);
        page += "</section>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace krovane
