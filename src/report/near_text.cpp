/*
 * Words the near-duplicate results and writes them as plain text. The small functions give the
 * headings, the counts and the line of one level; pairText and groupText put them together for one
 * relation, and writeNearText sends one such block at a time, then the summary line. The headings
 * and the summary end without a line break, so that the web page can put the same words inside its
 * tags.
 */
#include "report/near_text.h"

#include <span>

#include "report/text_lines.h"
#include "support/text.h"

namespace krovane::report {

std::size_t levelsIn(const near::NearGroup& group) {
    std::size_t count = 0;
    // A group is a list of sides and a side a list of levels, so sides of 2 and 1 levels make 3,
    // not 2.
    for (const std::vector<std::size_t>& side : group) count += side.size();
    return count;
}

std::string describeDifferences(const near::PuzzlePair& pair) {
    // This comes before the counts, so a pair whose layouts match but for the player's region is
    // not described by cells.
    if (pair.playerElsewhere) return "player elsewhere";
    std::string text;
    const auto count = [&text](std::int32_t n, const char* one, const char* many) {
        // Kinds that do not differ are left out, and the comma goes only before a later part: 1
        // wall, 0 boxes and 2 goals give "1 wall, 2 goals".
        if (n == 0) return;
        if (!text.empty()) text += ", ";
        text += support::countOf(n, one, many);
    };
    count(pair.walls, "wall", "walls");
    count(pair.boxes, "box", "boxes");
    count(pair.goals, "goal", "goals");
    return text.empty() ? "no cell differs" : text;
}

std::string pairHeading(const near::NearSearch& search, const near::PuzzlePair& pair,
                        std::size_t number) {
    std::string text;
    // The strings whose c_str() is passed are temporaries that live until the call ends, which is
    // long enough, as the text is copied into `text`.
    support::appendFormat(text, "Pair %llu: distance %d (%s), the second %s",
                          static_cast<unsigned long long>(number),
                          static_cast<int>(pair.distance()), describeDifferences(pair).c_str(),
                          near::drawingsRelation(search, pair).describe().c_str());
    return text;
}

std::string groupHeading(const near::NearGroup& group, std::size_t number) {
    std::string text;
    support::appendFormat(text, "Group %llu: %llu levels", static_cast<unsigned long long>(number),
                          static_cast<unsigned long long>(levelsIn(group)));
    return text;
}

std::string nearMemberLine(const near::NearSearch& search, std::size_t level) {
    const near::NearLevel& l = search.levels[level];
    return memberLine(search.files[l.file], l.levelNumber, l.firstLine, l.lastLine, l.title);
}

std::string nearSummary(const near::NearSearch& search) {
    std::string text = readCounts(search.files.size(), search.levelsRead, search.invalidLevels);
    // Takes pairsFound, as the JSON summary and the page do, and not the number of pairs written,
    // so the three reports agree whatever `shown` is.
    if (search.relation == near::NearRelation::Similar) {
        return text + ", " +
               support::countOf(static_cast<long long>(search.pairsFound), "pair", "pairs");
    }
    std::size_t levels = 0;
    for (const near::NearGroup& group : search.groups) levels += levelsIn(group);
    return text + ", " + groupCounts(search.groups.size(), static_cast<std::int64_t>(levels));
}

namespace {

// The lines of one side's levels.
void appendSide(std::string& text, const near::NearSearch& search,
                std::span<const std::size_t> levels) {
    for (const std::size_t m : levels) text += nearMemberLine(search, m) + "\n";
}

// A pair's heading, its first puzzle's levels, "  and", its second's.
std::string pairText(const near::NearSearch& search, const near::PuzzlePair& pair,
                     std::size_t number) {
    std::string text = pairHeading(search, pair, number) + "\n";
    appendSide(text, search, search.membersOf(pair.first));
    text += "  and\n";
    appendSide(text, search, search.membersOf(pair.second));
    // The extra line break leaves a blank line after the pair, before the next one or the summary.
    return text + "\n";
}

// A group's heading and its sides, "  and" between them.
std::string groupText(const near::NearSearch& search, const near::NearGroup& group,
                      std::size_t number) {
    std::string text = groupHeading(group, number) + "\n";
    for (std::size_t s = 0; s < group.size(); ++s) {
        if (s > 0) text += "  and\n";
        appendSide(text, search, group[s]);
    }
    return text + "\n";
}

}  // namespace

void writeNearText(const near::NearSearch& search, std::size_t shown, const TextSink& sink) {
    if (search.relation == near::NearRelation::Similar) {
        // With `shown` at 0 nothing is written here and the report is the summary line alone.
        for (std::size_t p = 0; p < search.pairs.size() && p < shown; ++p) {
            sink(pairText(search, search.pairs[p], p + 1));
        }
    } else {
        for (std::size_t g = 0; g < search.groups.size() && g < shown; ++g) {
            sink(groupText(search, search.groups[g], g + 1));
        }
    }
    sink(nearSummary(search) + "\n");
}

}  // namespace krovane::report
