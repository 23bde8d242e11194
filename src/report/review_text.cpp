/*
 * Turns a review into plain text and passes it to the sink in finished blocks: one per file that
 * has warnings, one per level, then the summary line. `start` must come first, because it stores
 * the list of paths that `file` and `level` look up by file number. A level's block is built from
 * `levelLine` for its own name, then either its verdict or `relationLine` and `levelLine` for each
 * relation, then its warnings. Nothing is kept between calls but that pointer to the paths.
 */
#include "report/review_text.h"

#include "support/text.h"

namespace krovane::report {

namespace {

// "  warning (off-grid): MESSAGE"
std::string warningLine(const diagnostics::Warning& warning) {
    return "  warning (" + std::string(diagnostics::kindName(warning.kind)) +
           "): " + warning.message + "\n";
}

// "new", or "invalid: no player".
std::string verdictLine(const review::LevelResult& level) {
    std::string text = "  " + std::string(review::verdictName(level.verdict));
    if (level.verdict == review::Verdict::Invalid) {
        text += ": " + std::string(review::invalidReasonText(level.invalid));
    }
    return text + "\n";
}

}  // namespace

// Zero counts are left out and the comma goes in only before a later part, so 0 walls, 1 box and 3
// goals give "1 box, 3 goals". With all three at zero the text stays empty and the fixed phrase
// stands in.
std::string describeCellDifferences(const near::CellDifferences& differences) {
    std::string text;
    const auto count = [&text](std::int32_t n, const char* one, const char* many) {
        if (n == 0) return;
        if (!text.empty()) text += ", ";
        text += support::countOf(n, one, many);
    };
    count(differences.walls, "wall", "walls");
    count(differences.boxes, "box", "boxes");
    count(differences.goals, "goal", "goals");
    return text.empty() ? "no cell differs" : text;
}

std::string reviewSummaryLine(const review::ReviewSummary& summary) {
    std::string text = support::countOf(summary.levels, "level", "levels") + ": ";
    text += support::countOf(summary.copies, "copy", "copies") + ", ";
    text += support::countOf(summary.variants, "variant", "variants") + ", ";
    // "new" and "invalid" read the same for one or many, so these two counts need no singular and
    // plural forms. The semicolon sets the warnings apart, since they are not a share of the
    // levels as the four counts before them are.
    support::appendFormat(text, "%lld new, %lld invalid; ", static_cast<long long>(summary.news),
                          static_cast<long long>(summary.invalid));
    return text + support::countOf(summary.warnings, "warning", "warnings");
}

std::string ReviewTextWriter::levelLine(const review::LevelRef& level) const {
    std::string text;
    support::appendFormat(text, "%s level %lld (lines %lld - %lld)", (*files_)[level.file].c_str(),
                          static_cast<long long>(level.level),
                          static_cast<long long>(level.firstLine),
                          static_cast<long long>(level.lastLine));
    if (!level.title.empty()) text += "  " + level.title;
    return text;
}

// The line is put together from left to right: verdict, kind of relation, how the other level
// lies, the player's move if any, then ", of", which leads into the related level's name that
// `level` writes on the next line. A variant on the same board at distance 2 with one box and one
// goal differing starts "  variant on the same board, distance 2 (1 box, 1 goal), ".
std::string ReviewTextWriter::relationLine(const review::Relation& relation,
                                           review::Verdict verdict) const {
    const std::string distance = "distance " + std::to_string(relation.distance) + " (" +
                                 describeCellDifferences(relation.differences) + ")";
    std::string text = verdict == review::Verdict::Copy ? "  copy" : "  variant";
    switch (relation.kind) {
        // A plain copy adds nothing, as the first word already says it.
        case review::RelationKind::Copy:
            break;
        case review::RelationKind::PlayerElsewhere:
            text += " with the player in another region";
            break;
        case review::RelationKind::Reversed:
            text += " with the boxes and goals swapped";
            break;
        case review::RelationKind::SameBoard:
            text += " on the same board, " + distance;
            break;
        case review::RelationKind::Similar:
            text += " at " + distance;
            break;
    }
    text += ", " + relation.lies.describe();
    if (relation.playerMoved) text += ", the player elsewhere in its region";
    return text + ", of\n";
}

void ReviewTextWriter::start(const review::ReviewStart& start) {
    // Only the pointer is kept, so the list must outlive the later calls to this writer.
    files_ = start.files;
}

void ReviewTextWriter::file(const review::FileResult& file) {
    if (file.warnings.empty()) return;
    std::string text = (*files_)[file.file] + "\n";
    for (const diagnostics::Warning& warning : file.warnings) text += warningLine(warning);
    sink_(text + "\n");
}

void ReviewTextWriter::level(const review::LevelResult& level) {
    std::string text = levelLine(level.level) + "\n";
    // The verdict has its own line only when no relation follows; otherwise each relation's line
    // already opens with "copy" or "variant".
    if (level.relations.empty()) text += verdictLine(level);
    for (const review::Relation& relation : level.relations) {
        text += relationLine(relation, level.verdict);
        text += "    " + levelLine(relation.level) + "\n";
        if (!relation.copies.empty()) {
            const long long copies = static_cast<long long>(relation.copies.size());
            // The related level just named is itself a copy when the verdict is Copy, so one
            // further level reads "1 more copy"; for a variant it is a copy of the named level,
            // hence "1 copy of it".
            text += "    and " +
                    (level.verdict == review::Verdict::Copy
                         ? support::countOf(copies, "more copy", "more copies")
                         : support::countOf(copies, "copy", "copies") + " of it") +
                    "\n";
        }
    }
    if (level.moreRelations > 0) {
        text += "  and " + std::to_string(level.moreRelations) + " more\n";
    }
    for (const diagnostics::Warning& warning : level.warnings) text += warningLine(warning);
    // The extra newline leaves a blank line between blocks, and the level reaches the sink as a
    // single piece.
    sink_(text + "\n");
}

void ReviewTextWriter::finish(const review::ReviewSummary& summary) {
    sink_(reviewSummaryLine(summary) + "\n");
}

}  // namespace krovane::report
