/*
 * Writes the review of a submission as one web page while the results arrive. start() writes the
 * head and the summary, file() a block for a file that has warnings, level() a section with its
 * drawings, and finish() the contents and the closing tags. The calls must come in that order,
 * files before levels, because openLevels() ends the files' section and opens the main part once.
 * The contents can only be complete at the end, so their rows gather in memory and the style moves
 * them up to follow the header.
 */
#include "report/review_page.h"

#include <string_view>
#include <utility>

#include "canonical/symmetry.h"
#include "near/placement.h"
#include "report/aligned_drawing.h"
#include "report/hex_svg.h"
#include "support/text.h"

namespace krovane::report {

namespace {

// Copies named under a related level; the rest are counted (the JSON report
// lists them all).
constexpr std::size_t COPIES_NAMED = 3;

// The page's own rules, after the shared ones: the flex column that puts the
// contents (written last) after the header, the table, the verdicts and the
// warnings, and drawings that shrink to a narrow screen.
constexpr const char* REVIEW_STYLE =
    ".review{display:flex;flex-direction:column}"
    ".review>header{order:0}.review>nav{order:1}.review>.files{order:2}.review>main{order:3}"
    "nav table{border-collapse:collapse;font-size:.9em;margin-bottom:1em}"
    "nav th,nav td{text-align:left;vertical-align:top;padding:.2em .6em;"
    "border-bottom:1px solid #ddd}"
    "nav td:first-child,h2,figcaption,.files h3{overflow-wrap:anywhere}"
    ".verdict{font-weight:600}.v-copy{color:#b0132b}.v-variant{color:#9a5b00}"
    ".v-new{color:#1d7a2e}.v-invalid{color:#555}"
    "h3{font-size:1em;margin:.8em 0 .4em}.relation{margin-bottom:1em}"
    ".warnings{margin:.5em 0;padding-left:1.2em}.warnings .kind{font-family:monospace}"
    ".copies{margin:.2em 0;padding-left:1.2em}"
    "svg{max-width:100%;height:auto}"
    // The link to the contents is for a reader without the style, which puts them right here.
    ".to-contents{display:none}"
    // On a narrow screen each row of the contents wraps under its level's name.
    "@media (max-width:40em){body{margin:.8em}nav thead{display:none}"
    "nav tr{display:flex;flex-wrap:wrap;gap:0 .8em;border-bottom:1px solid #ddd;padding:.3em 0}"
    "nav td{border:0;padding:0}nav td:first-child{flex-basis:100%}"
    "nav td:nth-child(2)::before{content:\"lines \"}"
    "nav td:nth-child(5):not(:empty)::before{content:\"warnings: \"}}";

// "3 copies", "1 variant", "2 new".
std::string counted(std::int64_t count, const char* one, const char* many) {
    return support::countOf(static_cast<long long>(count), one, many);
}

// "22 levels: 9 copies, 6 variants, 6 new, 1 invalid; 3 warnings"
std::string summaryLine(const review::ReviewSummary& summary) {
    // "new" and "invalid" read the same for one and for many, so they are plain numbers and do not
    // go through counted().
    return counted(summary.levels, "level", "levels") + ": " +
           counted(summary.copies, "copy", "copies") + ", " +
           counted(summary.variants, "variant", "variants") + ", " + std::to_string(summary.news) +
           " new, " + std::to_string(summary.invalid) + " invalid; " +
           counted(summary.warnings, "warning", "warnings");
}

// "1 wall, 2 boxes", or "no cell differs".
std::string differenceWords(const near::CellDifferences& differences) {
    std::string text;
    const auto add = [&text](std::int32_t n, const char* one, const char* many) {
        // A kind with no difference adds nothing, not even a comma: 0 walls, 2 boxes and 1 goal
        // give "2 boxes, 1 goal".
        if (n == 0) return;
        if (!text.empty()) text += ", ";
        text += support::countOf(n, one, many);
    };
    add(differences.walls, "wall", "walls");
    add(differences.boxes, "box", "boxes");
    add(differences.goals, "goal", "goals");
    return text.empty() ? "no cell differs" : text;
}

// The heading of a relation: what relates the two levels.
std::string relationTitle(const review::Relation& relation) {
    // Built before the switch because three of the titles end with it; a copy and a player
    // elsewhere do without it.
    const std::string apart = "distance " + std::to_string(relation.distance) + " (" +
                              differenceWords(relation.differences) + ")";
    switch (relation.kind) {
        case review::RelationKind::Copy:
            return relation.playerMoved ? "A copy, the player starting elsewhere in its region"
                                        : "A copy";
        case review::RelationKind::PlayerElsewhere:
            return "The same layout, the player in another region";
        case review::RelationKind::Reversed:
            return "Its reverse, boxes and goals swapped: " + apart;
        case review::RelationKind::SameBoard:
            return "The same board, other boxes and goals: " + apart;
        case review::RelationKind::Similar:
            // Similar leaves the switch for the return below it, which also gives the function a
            // result for a value outside the enumeration.
            break;
    }
    return "Near: " + apart;
}

// The verdict as a styled word.
std::string verdictBadge(review::Verdict verdict) {
    // The name serves both as the word shown and as the end of the class, so a verdict's name has
    // to match a ".v-" rule in REVIEW_STYLE to get its colour, and has to be a single plain word.
    const std::string name(review::verdictName(verdict));
    return "<span class=\"verdict v-" + name + "\">" + name + "</span>";
}

// What the drawings show.
std::string legend() {
    std::string page = tileLegend();
    page +=
        legendItem(canonical::Tile::Floor, OUTLINED, "outlined: the cell differs between the two");
    page += legendItem(canonical::Tile::Floor, SHADED,
                       "shaded: where each player walks without pushing a box (player "
                       "elsewhere)");
    // Ends the paragraph that holds the legend, so further items have to be added before this
    // line.
    return page + "</p>\n";
}

// A warning as an item of a list: its kind, its lines (when it has any) and
// what to mend.
std::string warningItem(const diagnostics::Warning& warning) {
    std::string item =
        "<li><span class=\"kind\">" + std::string(diagnostics::kindName(warning.kind)) + "</span>";
    // A last line of 0 marks a warning without lines; it then reads as its kind, a colon and the
    // message.
    if (warning.lastLine > 0) {
        support::appendFormat(item, ", lines %lld - %lld",
                              static_cast<long long>(warning.firstLine),
                              static_cast<long long>(warning.lastLine));
    }
    return item + ": " + escapeHtml(warning.message) + "</li>\n";
}

// A figure of one aligned picture.
std::string figure(const AlignedPictures& aligned, std::size_t i, const std::string& label,
                   const std::string& caption) {
    // The caption goes in as markup, so callers escape the names and titles in it themselves. `i`
    // is not checked here: both callers first make sure that the pictures they ask for exist.
    return "<figure>" +
           drawingSvg(aligned.pictures[i].picture, label, &aligned.pictures[i].marks,
                      &aligned.origin) +
           "<figcaption>" + caption + "</figcaption></figure>\n";
}

}  // namespace

void ReviewPageWriter::start(const review::ReviewStart& start) {
    // Only the pointer is kept, so the list of paths must stay alive until the last level is
    // written.
    files_ = start.files;
    within_ = start.within;
    // One zero a file, so a file that never reports warnings reads as having none; without a list
    // of files the vector is empty and the lookups by index fall back to 0.
    fileWarnings_.assign(files_ != nullptr ? files_->size() : 0, 0);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
    page += "<title>Krovane review of a submission</title>\n<style>";
    page += PAGE_STYLE;
    page += MARK_STYLE;
    // Comes after the shared styles, because of two rules of equal weight the later one wins.
    page += REVIEW_STYLE;
    // The div opened here holds the rest of the page and is closed by finish(); it is the flex
    // column in which the style reorders the parts.
    page += "</style>\n</head>\n<body>\n<div class=\"review\">\n<header>\n";
    page += "<h1>Krovane review of a submission</h1>\n";
    page += "<p class=\"summary\">" + escapeHtml(summaryLine(start.summary)) + "</p>\n";
    support::appendFormat(
        page,
        "<p>Against a library of %s in %s; variants within %d cells, the closest %s listed.</p>\n",
        counted(start.summary.libraryLevels, "level", "levels").c_str(),
        counted(static_cast<std::int64_t>(start.summary.libraryFiles), "file", "files").c_str(),
        static_cast<int>(within_), std::to_string(start.limit).c_str());
    page += "<p class=\"to-contents\"><a href=\"#contents\">Contents</a></p>\n</header>\n";
    sink_(page);
}

void ReviewPageWriter::file(const review::FileResult& file) {
    // A file without warnings leaves no trace, and the section with its heading opens only at the
    // first file that has some, so a submission without file warnings gets no empty "Files" part.
    if (file.warnings.empty()) return;
    if (file.file < fileWarnings_.size()) fileWarnings_[file.file] = file.warnings.size();
    std::string page;
    if (!filesOpen_) {
        page += "<section class=\"files\" id=\"files\">\n<h2>Files</h2>\n";
        filesOpen_ = true;
    }
    // This id is the target of the link that levelWarnings() writes, so the two formats must stay
    // alike.
    support::appendFormat(page, "<div id=\"file-%llu\">\n<h3>",
                          static_cast<unsigned long long>(file.file));
    page += escapeHtml(files_ != nullptr ? (*files_)[file.file] : std::string()) + "</h3>\n";
    page += "<ul class=\"warnings\">\n";
    for (const diagnostics::Warning& warning : file.warnings) page += warningItem(warning);
    sink_(page + "</ul>\n</div>\n");
}

void ReviewPageWriter::level(const review::LevelResult& level) {
    // Has to run before anything of the level is written, as the first level closes the files'
    // section and opens the main part.
    openLevels();
    // Counted up before the contents row and the section are made, since both use the number: the
    // first level is "level-1" in its id and in the link to it.
    ++sections_;
    keepContentsRow(level);
    std::string page;
    support::appendFormat(page, "<section id=\"level-%llu\">\n",
                          static_cast<unsigned long long>(sections_));
    page += sectionHeading(level) + verdictLine(level);
    // With relations, the level is already drawn in each pair of figures, so it gets a drawing of
    // its own only without them.
    if (level.relations.empty()) page += aloneFigure(level);
    sink_(page);
    // One relation goes out at a time, so the drawings of a level with many relations are not all
    // held in memory together.
    for (const review::Relation& relation : level.relations) sink_(relationBlock(level, relation));
    sink_(levelWarnings(level) + "</section>\n");
}

void ReviewPageWriter::finish(const review::ReviewSummary& /*summary*/) {
    // A review without levels has not opened the main part yet; opening it here closes the files'
    // section if need be and gives the closing tag below something to close.
    openLevels();
    std::string page =
        "</main>\n<nav id=\"contents\" aria-label=\"Contents\">\n<h2>Contents</h2>\n";
    page +=
        "<table>\n<thead><tr><th>Level</th><th>Lines</th><th>Title</th><th>Verdict</th>"
        "<th>Warnings</th></tr></thead>\n<tbody>\n";
    sink_(page);
    // The rows gathered by keepContentsRow(), one a level, in the order the levels came.
    sink_(contents_);
    sink_("</tbody>\n</table>\n</nav>\n</div>\n</body>\n</html>\n");
}

void ReviewPageWriter::openLevels() {
    // Called for each level and once more at the end, but only the first call writes.
    if (levelsOpen_) return;
    // The files' section is open only if some file had warnings, so its closing tag depends on the
    // flag; written regardless, it would close a section that was never opened.
    std::string page = filesOpen_ ? "</section>\n" : "";
    filesOpen_ = false;
    page += "<main>\n" + legend();
    page +=
        "<p>Each level is drawn as its file draws it; a related level is turned and placed to "
        "match it.</p>\n";
    levelsOpen_ = true;
    sink_(page);
}

std::string ReviewPageWriter::nameOf(const review::LevelRef& level) const {
    // The two branches differ in kind, so the result is a temporary copy of the path; binding it
    // to a const reference keeps it alive to the end of the function. An index out of range gives
    // an empty path, not a failed lookup.
    const std::string& path =
        files_ != nullptr && level.file < files_->size() ? (*files_)[level.file] : std::string();
    return support::levelName(path, level.level);
}

std::string ReviewPageWriter::sectionHeading(const review::LevelResult& level) const {
    std::string page = "<h2>" + escapeHtml(nameOf(level.level));
    support::appendFormat(page, ", lines %lld - %lld",
                          static_cast<long long>(level.level.firstLine),
                          static_cast<long long>(level.level.lastLine));
    if (!level.level.title.empty()) page += " <cite>" + escapeHtml(level.level.title) + "</cite>";
    // The badge is markup already and goes in unescaped, unlike the name and title before it.
    return page + ": " + verdictBadge(level.verdict) + "</h2>\n";
}

std::string ReviewPageWriter::verdictLine(const review::LevelResult& level) const {
    std::string text;
    switch (level.verdict) {
        case review::Verdict::Copy:
            // Names the first relation as the original, so the sentence holds only if the copy is
            // listed ahead of the other relations.
            text = level.relations.empty()
                       ? "A copy."
                       : "A copy of " + escapeHtml(nameOf(level.relations.front().level)) + ".";
            break;
        case review::Verdict::Variant:
            // The count covers the relations left out as well: with 5 listed and 2 more it reads
            // "7 related puzzles, the closest 5 drawn". With none left out the second part is
            // dropped.
            text = "A variant: no copy, but " +
                   counted(static_cast<std::int64_t>(level.relations.size() + level.moreRelations),
                           "related puzzle", "related puzzles");
            if (level.moreRelations > 0) {
                text += ", the closest " + std::to_string(level.relations.size()) + " drawn";
            }
            text += ".";
            break;
        case review::Verdict::New:
            support::appendFormat(text,
                                  "New: no copy, and nothing within %d cells, on the same board "
                                  "or reversed.",
                                  static_cast<int>(within_));
            break;
        case review::Verdict::Invalid:
            text =
                "Invalid: it has no canonical form (no player, too large, or its player on "
                "the grid's border), so nothing is compared or drawn.";
            break;
    }
    return "<p>" + text + "</p>\n";
}

std::string ReviewPageWriter::aloneFigure(const review::LevelResult& level) const {
    // A level without an area, such as one that has no canonical form, gets no figure, and its
    // section goes on with the text alone.
    if (level.drawing.area == nullptr) return "";
    // The orientation leads from the file's drawing to the canonical one, in which the area is
    // stored; its inverse leads back, and a shift of {0, 0} adds no move.
    const near::AreaPlacement asDrawn{level.drawing.orientation.inverse(), {0, 0}};
    const AlignedPictures aligned =
        alignedPictures({placeArea(*level.drawing.area, level.drawing.player, asDrawn)});
    if (aligned.pictures.empty()) return "";
    return "<div class=\"members\">\n" +
           figure(aligned, 0, nameOf(level.level), "as its file draws it") + "</div>\n" +
           windowNote(aligned);
}

std::string ReviewPageWriter::relationBlock(const review::LevelResult& level,
                                            const review::Relation& relation) const {
    std::string page =
        "<div class=\"relation\">\n<h3>" + escapeHtml(relationTitle(relation)) + "</h3>\n";
    // Without both areas there is nothing to compare, so the block names the related level in
    // words and closes its own div. Each way out of this function has to close that div, or the
    // sections after it would nest inside.
    if (level.drawing.area == nullptr || relation.drawing.area == nullptr) {
        return page + "<p>" + relatedCaption(level, relation) + "</p>\n</div>\n";
    }
    // Both in the submitted file's orientation: the submitted area under its
    // orientation's inverse, the related one placed over it first.
    const near::AreaPlacement asDrawn{level.drawing.orientation.inverse(), {0, 0}};
    // The related area is stored in its own canonical orientation: relation.placement lays it over
    // the submitted one, and asDrawn then turns both alike, so the cells still match.
    const near::AreaPlacement matched = near::composePlacements(asDrawn, relation.placement);
    std::vector<canonical::AxialPoint> marks;
    // The comparison runs in the submitted level's canonical frame, with relation.placement alone
    // and not with `matched`, because the submitted area is passed as it is stored.
    near::compareAt(*level.drawing.area, *relation.drawing.area, relation.placement,
                    near::CellView::Contents, &marks);
    // Takes the marks from the canonical frame to the one the pictures use; left out, the outlines
    // would fall on the wrong cells whenever the file draws its level turned or mirrored.
    for (canonical::AxialPoint& mark : marks) mark = asDrawn.apply(mark);
    std::vector<PlacedArea> placed = {
        placeArea(*level.drawing.area, level.drawing.player, asDrawn),
        placeArea(*relation.drawing.area, relation.drawing.player, matched)};
    for (PlacedArea& area : placed) {
        // Both drawings get the same marks, so a differing cell is outlined on either side.
        area.marks = marks;
        if (relation.kind == review::RelationKind::PlayerElsewhere) {
            // The region is found from the placed area, so its cells are already in the frame of
            // the drawing.
            area.shaded = playerRegionOf(area);
        }
    }
    const AlignedPictures aligned = alignedPictures(placed);
    // The figures below take pictures 0 and 1, so any other number leaves the heading alone.
    if (aligned.pictures.size() != 2) return page + "</div>\n";
    page += "<div class=\"members\">\n";
    page += figure(aligned, 0, nameOf(level.level), "this level, as its file draws it");
    page += figure(aligned, 1, nameOf(relation.level), relatedCaption(level, relation));
    return page + "</div>\n" + windowNote(aligned) + "</div>\n";
}

std::string ReviewPageWriter::relatedCaption(const review::LevelResult& level,
                                             const review::Relation& relation) const {
    std::string caption = escapeHtml(nameOf(relation.level));
    support::appendFormat(caption, ", lines %lld - %lld",
                          static_cast<long long>(relation.level.firstLine),
                          static_cast<long long>(relation.level.lastLine));
    if (!relation.level.title.empty()) {
        caption += " <cite>" + escapeHtml(relation.level.title) + "</cite>";
    }
    // From its file's drawing to this one: into its canonical orientation,
    // over the submitted area, and out as the submitted file draws it.
    const canonical::Symmetry shown = level.drawing.orientation.inverse().after(
        relation.placement.symmetry.after(relation.drawing.orientation));
    // The default Symmetry changes nothing, so it gets words of its own in place of a description
    // of a turn.
    caption += shown == canonical::Symmetry{} ? "<br/>drawn as its file draws it"
                                              : "<br/>drawn " + shown.describe() + " from its file";
    // Most of what follows is about copies, so without them the caption ends here and no empty
    // list is written.
    if (relation.copies.empty()) return caption;
    caption += "<br/>and " + counted(static_cast<std::int64_t>(relation.copies.size()),
                                     "copy of it", "copies of it");
    caption += ":<ul class=\"copies\">";
    // Names at most COPIES_NAMED: 5 copies give "5 copies of it", three names and "and 2 more",
    // while exactly 3 give no such ending.
    for (std::size_t c = 0; c < relation.copies.size() && c < COPIES_NAMED; ++c) {
        caption += "<li>" + escapeHtml(nameOf(relation.copies[c])) + "</li>";
    }
    caption += "</ul>";
    if (relation.copies.size() > COPIES_NAMED) {
        caption += "and " + std::to_string(relation.copies.size() - COPIES_NAMED) + " more";
    }
    return caption;
}

std::string ReviewPageWriter::levelWarnings(const review::LevelResult& level) const {
    std::string page;
    if (!level.warnings.empty()) {
        page += "<ul class=\"warnings\">\n";
        for (const diagnostics::Warning& warning : level.warnings) page += warningItem(warning);
        page += "</ul>\n";
    }
    // Counted by file(), which therefore has to run before the levels of that file; an index
    // outside the vector counts as no warnings.
    const std::size_t ofFile =
        level.level.file < fileWarnings_.size() ? fileWarnings_[level.level.file] : 0;
    // A count above 0 also means that file() has written the block the link leads to. The file's
    // warnings are linked and not repeated under each of its levels.
    if (ofFile > 0) {
        support::appendFormat(
            page, "<p>Its file has <a href=\"#file-%llu\">%s</a>.</p>\n",
            static_cast<unsigned long long>(level.level.file),
            counted(static_cast<std::int64_t>(ofFile), "warning of its own", "warnings of its own")
                .c_str());
    }
    return page;
}

void ReviewPageWriter::keepContentsRow(const review::LevelResult& level) {
    std::string& row = contents_;
    // Appends to the rows kept for finish(). The cells must follow the order of the table's head
    // there, and REVIEW_STYLE picks the second and the fifth by position to label them on a narrow
    // screen.
    support::appendFormat(row, "<tr><td><a href=\"#level-%llu\">",
                          static_cast<unsigned long long>(sections_));
    row += escapeHtml(nameOf(level.level)) + "</a></td>";
    support::appendFormat(row, "<td>%lld - %lld</td><td>",
                          static_cast<long long>(level.level.firstLine),
                          static_cast<long long>(level.level.lastLine));
    row += escapeHtml(level.level.title) + "</td><td>" + verdictBadge(level.verdict) + "</td><td>";
    // Left empty and not written as 0, because the narrow layout puts "warnings: " only before a
    // cell that is not empty.
    if (!level.warnings.empty()) row += std::to_string(level.warnings.size());
    row += "</td></tr>\n";
}

}  // namespace krovane::report
