#include "report/near_page.h"

#include <algorithm>

#include "near/placement_search.h"
#include "report/aligned_drawing.h"
#include "report/hex_svg.h"
#include "report/near_text.h"
#include "support/text.h"

namespace krovane::report {

namespace {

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
    page += windowNote(aligned);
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

// The page's title for the search's relation.
const char* pageTitle(near::NearRelation relation) {
    return relation == near::NearRelation::Similar    ? "Krovane near duplicates"
           : relation == near::NearRelation::Reversed ? "Krovane levels and their reverses"
                                                      : "Krovane levels on one board";
}

// What the drawings show: the tiles, and the outlines and shades the
// relation's drawings use.
std::string legend(near::NearRelation relation) {
    std::string page = tileLegend();
    if (relation == near::NearRelation::Similar) {
        page += legendItem(canonical::Tile::Floor, OUTLINED,
                           "outlined: the cell differs between the two");
        page += legendItem(canonical::Tile::Floor, SHADED,
                           "shaded: where the player walks without pushing a box (player "
                           "elsewhere)");
    } else if (relation != near::NearRelation::Reversed) {
        page += legendItem(canonical::Tile::Floor, OUTLINED,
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
