// The review's page read back. Levels are read from text as the review reads
// them (their canonical forms' areas, players and orientations), handed to
// the page by hand as a review would, and each drawing is parsed back from
// its SVG cell by cell (every hexagon names its cell) and compared with the
// level's text: the submitted level as its file draws it, a related level
// turned and placed to lie over it, the outlines on exactly the cells whose
// text differs, the players' regions shaded. Expectations come from the text
// alone (tests/hex_text.h), never from the code under test.
#include "report/review_page.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "collection/grid_builder.h"
#include "hex_text.h"
#include "near/area.h"
#include "near/placement.h"
#include "near/placement_search.h"
#include "review/review.h"

namespace krovane::report {
namespace {

using krovane::testing::Axial;
using krovane::testing::STEPS;
using krovane::testing::TextRows;
using Cells = std::map<Axial, char>;

// Two levels without any symmetry: every turn and mirror image of either
// draws it differently, and its canonical form says which it is. The
// second's player stands on a goal in an odd row.
const TextRows LEVEL_A = {
    "   # # # #",     //
    "  # @ - $ #",    //
    " # - # . - #",   //
    "# - $ - * - #",  //
    " # . - - # #",   //
    "  # # # #",      //
};
const TextRows LEVEL_B = {
    "  # # # # #",    //
    " # - - $ - #",   //
    "# - # + - . #",  //
    " # * - - # #",   //
    "# - - $ . #",    //
    " # # # # #",     //
};

// A level read as the review reads it.
struct ReadLevel {
    TextRows rows;
    near::NearArea area;
    canonical::AxialPoint player;
    canonical::Symmetry orientation;
};

ReadLevel readLevel(const TextRows& rows) {
    const std::unique_ptr<collection::Level> level =
        collection::buildGrid(std::span<const std::string>(rows), 1);
    std::vector<collection::CellCode> cells;
    const canonical::CanonicalForm form = canonical::computeCanonicalForm(*level, &cells).value();
    return {rows, near::nearArea(form, cells), near::canonicalPlayer(form),
            canonical::Symmetry::fromVariantCode(form.variantCode)};
}

review::LevelDrawing drawingOf(const ReadLevel& level) {
    return {&level.area, level.player, level.orientation};
}

// The rows with the character at column x of row y replaced.
struct Edit {
    int x, y;
    char c;
};
TextRows edited(TextRows rows, const std::vector<Edit>& edits) {
    for (const Edit& e : edits)
        rows[static_cast<std::size_t>(e.y)][static_cast<std::size_t>(e.x)] = e.c;
    return rows;
}

bool isPlayer(char c) {
    return c == '@' || c == '+';
}

Axial playerOf(const Cells& cells) {
    for (const auto& [at, c] : cells) {
        if (isPlayer(c)) return at;
    }
    ADD_FAILURE() << "no player";
    return {0, 0};
}

// The cells reached from the player through cells that `passes`.
std::set<Axial> flood(const Cells& cells, bool (*passes)(char)) {
    const Axial start = playerOf(cells);
    std::set<Axial> reached = {start};
    std::vector<Axial> next = {start};
    while (!next.empty()) {
        const Axial at = next.back();
        next.pop_back();
        for (const Axial& s : STEPS) {
            const Axial n{at.first + s.first, at.second + s.second};
            const auto cell = cells.find(n);
            if (cell != cells.end() && passes(cell->second) && reached.insert(n).second) {
                next.push_back(n);
            }
        }
    }
    return reached;
}

// What a drawing of the level's player area shows, from its text alone:
// every cell the player reaches through cells that are not walls, as
// written, and a wall on each cell next to one (the text has a wall there).
Cells areaDrawing(const TextRows& rows) {
    const Cells text = krovane::testing::textToAxial(rows);
    Cells drawn;
    for (const Axial& at : flood(text, [](char c) { return c != '#'; })) {
        drawn[at] = text.at(at);
        for (const Axial& s : STEPS) {
            const Axial n{at.first + s.first, at.second + s.second};
            const auto cell = text.find(n);
            EXPECT_TRUE(cell != text.end())
                << "the level is open at " << n.first << "," << n.second;
            if (cell != text.end() && cell->second == '#') drawn[n] = '#';
        }
    }
    return drawn;
}

// The cells the player walks to without pushing a box.
std::set<Axial> playerRegion(const TextRows& rows) {
    return flood(krovane::testing::textToAxial(rows),
                 [](char c) { return c != '#' && c != '$' && c != '*'; });
}

// The cells whose text differs between two drawings of one board.
std::set<Axial> differingCells(const TextRows& a, const TextRows& b) {
    const Cells ca = krovane::testing::textToAxial(a), cb = krovane::testing::textToAxial(b);
    std::set<Axial> cells;
    for (const auto& [at, c] : ca) {
        if (cb.count(at) == 0 || cb.at(at) != c) cells.insert(at);
    }
    for (const auto& [at, c] : cb) {
        if (ca.count(at) == 0) cells.insert(at);
    }
    return cells;
}

template <typename Map>
Map moved(const Map& cells, Axial by) {
    Map out;
    for (const auto& cell : cells) {
        if constexpr (std::is_same_v<Map, Cells>) {
            out[{cell.first.first + by.first, cell.first.second + by.second}] = cell.second;
        } else {
            out.insert({cell.first + by.first, cell.second + by.second});
        }
    }
    return out;
}

std::string shown(const Cells& cells) {
    std::string text;
    for (const std::string& row : krovane::testing::axialToText(cells)) text += row + "\n";
    return text;
}

// One drawing read back from its SVG: each tile as level text writes it,
// and the outlined and shaded cells.
struct Drawn {
    Cells tiles;
    std::set<Axial> outlined, shaded;
};

// The value of `name`="..." in the tag that starts at `at`.
std::string attributeOf(const std::string& html, std::size_t at, const std::string& name) {
    const std::size_t end = html.find('>', at);
    const std::size_t start = html.find(" " + name + "=\"", at);
    if (start == std::string::npos || start > end) return "";
    const std::size_t value = start + name.size() + 3;
    return html.substr(value, html.find('"', value) - value);
}

Axial cellOf(const std::string& attribute) {
    const std::size_t comma = attribute.find(',');
    return {std::stoi(attribute.substr(0, comma)), std::stoi(attribute.substr(comma + 1))};
}

// The tile of a hexagon of class `kind` followed by `next`.
char tileChar(const std::string& kind, const std::string& next) {
    const bool box = next.rfind("<rect class=\"box\"", 0) == 0;
    const bool player = next.rfind("<circle class=\"player\"", 0) == 0;
    if (kind == "wall") return '#';
    if (kind == "goal") return box ? '*' : player ? '+' : '.';
    return box ? '$' : player ? '@' : '-';
}

// Every drawing in `html` whose hexagons name their cells, in order.
std::vector<Drawn> drawingsIn(const std::string& html) {
    std::vector<Drawn> drawings;
    for (std::size_t svg = html.find("<svg"); svg != std::string::npos;
         svg = html.find("<svg", svg + 1)) {
        const std::size_t end = html.find("</svg>", svg);
        Drawn drawn;
        for (std::size_t p = html.find("<polygon", svg); p < end;
             p = html.find("<polygon", p + 1)) {
            const std::string cell = attributeOf(html, p, "data-cell");
            if (cell.empty()) continue;
            const std::string kind = attributeOf(html, p, "class").substr(4);  // after "hex "
            const std::size_t after = html.find("/>", p) + 2;
            if (kind == "mark") {
                drawn.outlined.insert(cellOf(cell));
            } else if (kind == "region") {
                drawn.shaded.insert(cellOf(cell));
            } else {
                drawn.tiles[cellOf(cell)] = tileChar(kind, html.substr(after, 24));
            }
        }
        if (!drawn.tiles.empty()) drawings.push_back(drawn);
    }
    return drawings;
}

// The sections of the levels, in the order of the page.
std::vector<std::string> sectionsOf(const std::string& page) {
    std::vector<std::string> sections;
    for (std::size_t at = page.find("<section id=\"level-"); at != std::string::npos;
         at = page.find("<section id=\"level-", at + 1)) {
        sections.push_back(page.substr(at, page.find("</section>", at) - at));
    }
    return sections;
}

// A submission handed to the page as a review would hand it.
struct Submission {
    std::vector<std::string> files = {"library.hsb", "submitted.hsb"};
    std::vector<review::FileResult> fileResults;
    std::vector<review::LevelResult> levels;
};

std::string pageOf(const Submission& submission) {
    std::string page;
    ReviewPageWriter writer(appendingTo(page));
    review::ReviewStart start;
    start.files = &submission.files;
    start.firstSubmittedFile = 1;
    review::ReviewSummary& summary = start.summary;
    summary.levels = static_cast<std::int64_t>(submission.levels.size());
    summary.libraryFiles = 1;
    for (const review::LevelResult& level : submission.levels) {
        std::int64_t* counts[] = {&summary.copies, &summary.variants, &summary.news,
                                  &summary.invalid};
        ++*counts[static_cast<std::size_t>(level.verdict)];
        summary.warnings += static_cast<std::int64_t>(level.warnings.size());
    }
    for (const review::FileResult& file : submission.fileResults) {
        summary.warnings += static_cast<std::int64_t>(file.warnings.size());
    }
    writer.start(start);
    for (const review::FileResult& file : submission.fileResults) writer.file(file);
    for (const review::LevelResult& level : submission.levels) writer.level(level);
    writer.finish(start.summary);
    return page;
}

review::LevelResult submittedLevel(const ReadLevel& level, std::int64_t number,
                                   review::Verdict verdict) {
    review::LevelResult result;
    result.level = {1, number, 10 * number, 10 * number + 6, "Level " + std::to_string(number)};
    result.verdict = verdict;
    result.drawing = drawingOf(level);
    return result;
}

// `related` placed over `submitted` as the review places it: its closest
// placement within `limit`.
review::Relation relationTo(const ReadLevel& submitted, const ReadLevel& related,
                            review::RelationKind kind, std::int32_t limit) {
    near::PlacementSearch search;
    near::ClosestPlacement closest;
    EXPECT_TRUE(
        search.closest(submitted.area, related.area, limit, near::CellView::Contents, closest));
    review::Relation relation;
    relation.kind = kind;
    relation.level = {0, 7, 40, 46, "Related"};
    relation.distance = closest.differences.total();
    relation.differences = closest.differences;
    relation.placement = closest.placement;
    relation.drawing = drawingOf(related);
    return relation;
}

// The drawings of the one level on a page of its own.
std::vector<Drawn> drawingsOfOnly(const review::LevelResult& level) {
    Submission submission;
    submission.levels.push_back(level);
    const std::vector<std::string> sections = sectionsOf(pageOf(submission));
    EXPECT_EQ(sections.size(), 1u);
    return sections.empty() ? std::vector<Drawn>{} : drawingsIn(sections.front());
}

// How far the drawing lies from the text's coordinates: by its player.
Axial offsetOf(const Drawn& drawn, const TextRows& rows) {
    const Axial d = playerOf(drawn.tiles), t = playerOf(krovane::testing::textToAxial(rows));
    return {d.first - t.first, d.second - t.second};
}

void expectDrawnAs(const Cells& drawn, const Cells& expected, const std::string& what) {
    EXPECT_TRUE(drawn == expected) << what << ": drawn\n"
                                   << shown(drawn) << "but the text has\n"
                                   << shown(expected);
}

// Each of the twelve ways to draw each level, drawn alone: the drawing is
// the file's, cell for cell, whichever orientation is canonical.
TEST(ReviewPage, DrawsEachLevelAsItsFileDrawsIt) {
    for (const TextRows* base : {&LEVEL_A, &LEVEL_B}) {
        std::set<std::uint8_t> orientations;
        for (const canonical::Symmetry symmetry : canonical::ALL_SYMMETRIES) {
            const TextRows rows =
                krovane::testing::orientText(*base, symmetry.turns, symmetry.mirrored);
            const ReadLevel level = readLevel(rows);
            orientations.insert(level.orientation.index());
            const std::vector<Drawn> drawn =
                drawingsOfOnly(submittedLevel(level, 1, review::Verdict::New));
            ASSERT_EQ(drawn.size(), 1u);
            expectDrawnAs(drawn[0].tiles, moved(areaDrawing(rows), offsetOf(drawn[0], rows)),
                          shown(krovane::testing::textToAxial(rows)));
            EXPECT_TRUE(drawn[0].outlined.empty() && drawn[0].shaded.empty());
        }
        // Every orientation was canonical for one of them, the identity too.
        EXPECT_EQ(orientations.size(), 12u);
    }
}

// The symmetry that orientText's turns and mirror image are, read from
// where it takes two steps from one cell.
canonical::Symmetry symmetryOfText(int turns, bool mirror) {
    const TextRows probe =
        krovane::testing::axialToText({{{0, 0}, 'a'}, {{1, 0}, 'b'}, {{0, 1}, 'c'}});
    std::map<char, Axial> at;
    for (const auto& [cell, c] :
         krovane::testing::textToAxial(krovane::testing::orientText(probe, turns, mirror))) {
        at[c] = cell;
    }
    const auto step = [&at](char to) {
        return canonical::AxialPoint{at[to].first - at['a'].first, at[to].second - at['a'].second};
    };
    for (const canonical::Symmetry s : canonical::ALL_SYMMETRIES) {
        if (s.apply(canonical::AxialPoint{1, 0}) == step('b') &&
            s.apply(canonical::AxialPoint{0, 1}) == step('c')) {
            return s;
        }
    }
    ADD_FAILURE() << "no symmetry moves cells as orientText does";
    return {};
}

// A copy turned or mirrored: placed to match, its cells land on the
// submitted level's, nothing is outlined, and its caption says how it was
// turned from its own file's drawing.
TEST(ReviewPage, CopiesArePlacedOnTheSubmittedCells) {
    struct Case {
        const char* name;
        const TextRows* base;
        int turns;
        bool mirror;
    };
    const std::vector<Case> cases = {
        {"A turned 60 degrees", &LEVEL_A, 1, false},
        {"B turned 60 degrees", &LEVEL_B, 1, false},
        {"A mirrored", &LEVEL_A, 0, true},
        {"B mirrored and turned 240 degrees", &LEVEL_B, 4, true},
    };
    for (const Case& c : cases) {
        const ReadLevel submitted = readLevel(*c.base);
        const ReadLevel copy = readLevel(krovane::testing::orientText(*c.base, c.turns, c.mirror));
        review::LevelResult level = submittedLevel(submitted, 1, review::Verdict::Copy);
        level.relations.push_back(relationTo(submitted, copy, review::RelationKind::Copy, 0));
        const std::vector<Drawn> drawn = drawingsOfOnly(level);
        ASSERT_EQ(drawn.size(), 2u) << c.name;
        expectDrawnAs(drawn[0].tiles, moved(areaDrawing(*c.base), offsetOf(drawn[0], *c.base)),
                      c.name);
        expectDrawnAs(drawn[1].tiles, drawn[0].tiles, std::string(c.name) + ", the copy");
        EXPECT_TRUE(drawn[0].outlined.empty() && drawn[1].outlined.empty()) << c.name;

        Submission submission;
        submission.levels.push_back(level);
        const std::string words = symmetryOfText(c.turns, c.mirror).inverse().describe();
        EXPECT_NE(pageOf(submission).find("drawn " + words + " from its file"), std::string::npos)
            << c.name << ": " << words;
    }
}

// A variant turned and mirrored: the related level drawn over the submitted
// one is the submitted text with its edits, and exactly the edited cells are
// outlined, on both drawings.
TEST(ReviewPage, VariantsOutlineExactlyTheCellsThatDiffer) {
    struct Case {
        const char* name;
        const TextRows* base;
        std::vector<Edit> edits;
        int turns;
        bool mirror;
    };
    const std::vector<Case> cases = {
        {"a wall added", &LEVEL_A, {{6, 3, '#'}}, 1, false},
        {"a wall taken away", &LEVEL_A, {{5, 2, '-'}}, 2, true},
        {"a box moved", &LEVEL_B, {{7, 1, '-'}, {9, 1, '$'}}, 3, false},
        {"a goal added and a box taken away", &LEVEL_B, {{4, 4, '.'}, {6, 4, '-'}}, 5, true},
        {"an inner wall opened", &LEVEL_B, {{9, 3, '-'}}, 0, false},
    };
    for (const Case& c : cases) {
        const TextRows variantRows = edited(*c.base, c.edits);
        const ReadLevel submitted = readLevel(*c.base);
        const ReadLevel variant =
            readLevel(krovane::testing::orientText(variantRows, c.turns, c.mirror));
        review::LevelResult level = submittedLevel(submitted, 1, review::Verdict::Variant);
        level.relations.push_back(relationTo(submitted, variant, review::RelationKind::Similar, 4));
        const std::vector<Drawn> drawn = drawingsOfOnly(level);
        ASSERT_EQ(drawn.size(), 2u) << c.name;
        const Axial offset = offsetOf(drawn[0], *c.base);
        expectDrawnAs(drawn[1].tiles, moved(areaDrawing(variantRows), offset),
                      std::string(c.name) + ", the variant");
        const std::set<Axial> differing = moved(differingCells(*c.base, variantRows), offset);
        EXPECT_EQ(drawn[0].outlined, differing) << c.name;
        EXPECT_EQ(drawn[1].outlined, differing) << c.name;
        EXPECT_EQ(differing.size(),
                  static_cast<std::size_t>(level.relations[0].differences.total()))
            << c.name;
        EXPECT_TRUE(drawn[0].shaded.empty() && drawn[1].shaded.empty()) << c.name;
    }
}

// The same layout with the player in another region: both drawings lie on
// one board, and each shades its own player's region.
TEST(ReviewPage, PlayerElsewhereShadesBothRegions) {
    const TextRows rows = {
        " # # # # # #",   //
        "# @ - $ - . #",  //
        " # - $ - . #",   //
        "  # # - # #",    //
        "   # # #",       //
    };
    const TextRows elsewhere = edited(rows, {{2, 1, '-'}, {8, 1, '@'}});
    for (const auto& [turns, mirror] : std::vector<std::pair<int, bool>>{{0, false}, {2, true}}) {
        const ReadLevel submitted = readLevel(rows);
        const ReadLevel other = readLevel(krovane::testing::orientText(elsewhere, turns, mirror));
        review::LevelResult level = submittedLevel(submitted, 1, review::Verdict::Variant);
        level.relations.push_back(
            relationTo(submitted, other, review::RelationKind::PlayerElsewhere, 0));
        const std::vector<Drawn> drawn = drawingsOfOnly(level);
        ASSERT_EQ(drawn.size(), 2u);
        const Axial offset = offsetOf(drawn[0], rows);
        expectDrawnAs(drawn[1].tiles, moved(areaDrawing(elsewhere), offset), "elsewhere");
        EXPECT_EQ(drawn[0].shaded, moved(playerRegion(rows), offset));
        EXPECT_EQ(drawn[1].shaded, moved(playerRegion(elsewhere), offset));
        EXPECT_NE(drawn[0].shaded, drawn[1].shaded);
    }
}

// A level larger than the window is drawn as a window around its player,
// and says so; what is drawn is the file's.
TEST(ReviewPage, LargeLevelsAreDrawnAsAWindow) {
    std::string walls = " # #", floor = "# @";
    for (int i = 0; i < 60; ++i) walls += " #", floor += i == 50 ? " $" : i == 55 ? " ." : " -";
    const TextRows rows = {walls, floor + " #", walls};
    const ReadLevel level = readLevel(rows);
    Submission submission;
    submission.levels.push_back(submittedLevel(level, 1, review::Verdict::New));
    const std::string page = pageOf(submission);
    EXPECT_NE(page.find("A window of at most 40 by 40 cells"), std::string::npos);
    const std::vector<Drawn> drawn = drawingsIn(page);
    ASSERT_EQ(drawn.size(), 1u);
    std::set<int> columns;
    const Cells whole = moved(areaDrawing(rows), offsetOf(drawn[0], rows));
    for (const auto& [at, c] : drawn[0].tiles) {
        columns.insert(at.first + (at.second >> 1));
        EXPECT_EQ(whole.count(at) == 1 ? whole.at(at) : '?', c);
    }
    EXPECT_LE(columns.size(), 40u);
    EXPECT_LT(drawn[0].tiles.size(), whole.size());
}

// Four levels of every verdict, one invalid, and warnings of a level and of
// its file, as a review hands them on; the drawings borrow the areas held.
struct EveryVerdict {
    ReadLevel a = readLevel(LEVEL_A), b = readLevel(LEVEL_B);
    ReadLevel turnedA = readLevel(krovane::testing::orientText(LEVEL_A, 1, false));
    Submission submission;

    EveryVerdict(const EveryVerdict&) = delete;
    EveryVerdict() {
        submission.fileResults.push_back({1,
                                          {{diagnostics::Kind::OtherGame, "submitted.hsb", 0, 1, 1,
                                            "its Game key names Sokoban"}}});
        submission.levels.push_back(submittedLevel(a, 1, review::Verdict::New));
        review::LevelResult copy = submittedLevel(turnedA, 2, review::Verdict::Copy);
        copy.relations.push_back(relationTo(turnedA, a, review::RelationKind::Copy, 0));
        copy.relations[0].copies = {{0, 8, 50, 56, ""},
                                    {0, 9, 60, 66, ""},
                                    {1, 1, 10, 16, ""},
                                    {1, 3, 30, 36, ""},
                                    {0, 12, 90, 96, ""}};
        submission.levels.push_back(std::move(copy));
        review::LevelResult invalid;
        invalid.level = {1, 3, 30, 33, ""};
        invalid.verdict = review::Verdict::Invalid;
        invalid.warnings.push_back(
            {diagnostics::Kind::SeveralPlayers, "submitted.hsb", 3, 31, 32, "two player marks"});
        submission.levels.push_back(std::move(invalid));
        review::LevelResult variant = submittedLevel(b, 4, review::Verdict::Variant);
        variant.relations.push_back(relationTo(b, a, review::RelationKind::Similar, 16));
        variant.moreRelations = 2;
        submission.levels.push_back(std::move(variant));
    }
};

// One row of the contents and one section for each level, in order, each
// row linking its section; the warnings in their places.
TEST(ReviewPage, EveryLevelHasARowOfTheContentsAndASection) {
    const EveryVerdict every;
    const std::string page = pageOf(every.submission);
    const std::vector<std::string> sections = sectionsOf(page);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_NE(page.find("<p class=\"summary\">4 levels: 1 copy, 1 variant, 1 new, 1 invalid; "
                        "2 warnings</p>"),
              std::string::npos);
    const std::size_t nav = page.find("<nav id=\"contents\"");
    ASSERT_NE(nav, std::string::npos);
    EXPECT_NE(page.find("<p class=\"to-contents\"><a href=\"#contents\">"), std::string::npos);
    const char* verdicts[] = {"new", "copy", "invalid", "variant"};
    const std::size_t drawings[] = {1, 2, 0, 2};
    std::size_t lastRow = nav;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string anchor = "level-" + std::to_string(k + 1);
        EXPECT_EQ(sections[k].rfind("<section id=\"" + anchor + "\">", 0), 0u);
        const std::size_t row = page.find("<tr><td><a href=\"#" + anchor + "\">", nav);
        ASSERT_NE(row, std::string::npos) << anchor;
        EXPECT_GT(row, lastRow) << anchor;
        lastRow = row;
        const std::string line = page.substr(row, page.find('\n', row) - row);
        EXPECT_NE(line.find("submitted.hsb level " + std::to_string(k + 1)), std::string::npos);
        EXPECT_NE(line.find(std::string("v-") + verdicts[k] + "\">" + verdicts[k]),
                  std::string::npos)
            << line;
        EXPECT_NE(sections[k].find(std::string("v-") + verdicts[k]), std::string::npos);
        EXPECT_EQ(drawingsIn(sections[k]).size(), drawings[k]) << anchor;
        // Every section points to its file's warning.
        EXPECT_NE(sections[k].find("<a href=\"#file-1\">1 warning of its own</a>"),
                  std::string::npos);
    }
    // The sections come before the contents in the text, which the style
    // puts first.
    EXPECT_LT(page.find("<section id=\"level-4\">"), nav);
    EXPECT_NE(page.find(".review>nav{order:1}"), std::string::npos);
    EXPECT_NE(page.find("<div id=\"file-1\">"), std::string::npos);
    EXPECT_NE(page.find("other-game</span>, lines 1 - 1: its Game key names Sokoban"),
              std::string::npos);
    EXPECT_NE(sections[2].find("several-players</span>, lines 31 - 32: two player marks"),
              std::string::npos);
    EXPECT_NE(sections[1].find("and 5 copies of it"), std::string::npos);
    EXPECT_NE(sections[1].find("<li>library.hsb level 8</li><li>library.hsb level 9</li>"
                               "<li>submitted.hsb level 1</li></ul>and 2 more"),
              std::string::npos);
    EXPECT_NE(sections[3].find("3 related puzzles, the closest 1 drawn"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

// Titles, file names and warnings that are markup stay text everywhere the
// page shows them: the heading, the contents, the captions and the
// drawings' titles.
TEST(ReviewPage, MarkupInTitlesNamesAndWarningsStaysText) {
    const std::string attack = "<img src=x onerror=alert(1)>";
    const std::string escaped = "&lt;img src=x onerror=alert(1)&gt;";
    const ReadLevel a = readLevel(LEVEL_A);
    const ReadLevel turned = readLevel(krovane::testing::orientText(LEVEL_A, 2, false));
    Submission submission;
    submission.files = {"lib/" + attack + ".hsb", "sub/" + attack + "\".hsb"};
    submission.fileResults.push_back(
        {1, {{diagnostics::Kind::NoLevels, submission.files[1], 0, 0, 0, "empty " + attack}}});
    review::LevelResult level = submittedLevel(a, 1, review::Verdict::Copy);
    level.level.title = attack;
    level.relations.push_back(relationTo(a, turned, review::RelationKind::Copy, 0));
    level.relations[0].level.title = attack;
    level.relations[0].copies = {{0, 2, 1, 2, attack}};
    level.warnings.push_back(
        {diagnostics::Kind::AreaAtEdge, submission.files[1], 1, 1, 2, "open at " + attack});
    submission.levels.push_back(std::move(level));
    const std::string page = pageOf(submission);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find(attack), std::string::npos);
    const auto count = [&page](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = page.find(text); at != std::string::npos;
             at = page.find(text, at + 1))
            ++n;
        return n;
    };
    // Each title in the heading, the contents and the caption; each file
    // name in the files, the headings, the captions and the drawings'
    // titles; both warnings.
    EXPECT_EQ(count("<cite>" + escaped + "</cite>"), 2u);
    EXPECT_NE(page.find("</td><td>" + escaped + "</td>"), std::string::npos);
    EXPECT_NE(page.find("<title>sub/" + escaped + "&quot;.hsb level 1</title>"), std::string::npos);
    EXPECT_NE(page.find("<h3>sub/" + escaped + "&quot;.hsb</h3>"), std::string::npos);
    EXPECT_NE(page.find("empty " + escaped), std::string::npos);
    EXPECT_NE(page.find("open at " + escaped), std::string::npos);
    EXPECT_NE(page.find("<li>lib/" + escaped + ".hsb level 2</li>"), std::string::npos);
}

}  // namespace
}  // namespace krovane::report
