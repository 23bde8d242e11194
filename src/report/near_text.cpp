#include "report/near_text.h"

#include "groups/library_audit.h"
#include "support/text.h"

namespace krovane::report {

std::size_t levelsIn(const near::NearGroup& group) {
    std::size_t count = 0;
    for (const std::vector<std::size_t>& side : group) count += side.size();
    return count;
}

std::string describeDifferences(const near::PuzzlePair& pair) {
    if (pair.playerElsewhere) return "player elsewhere";
    std::string text;
    const auto count = [&text](std::int32_t n, const char* one, const char* many) {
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
    return groups::memberLine(search.files[l.file], l.levelNumber, l.firstLine, l.lastLine,
                              l.title);
}

std::string nearSummary(const near::NearSearch& search) {
    std::string text =
        support::countOf(static_cast<long long>(search.files.size()), "file", "files");
    text += ", " + support::countOf(search.levelsRead, "level", "levels");
    support::appendFormat(text, " read (%lld invalid), ",
                          static_cast<long long>(search.invalidLevels));
    if (search.relation == near::NearRelation::Similar) {
        text += support::countOf(static_cast<long long>(search.pairsFound), "pair", "pairs");
        return text;
    }
    std::size_t levels = 0;
    for (const near::NearGroup& group : search.groups) levels += levelsIn(group);
    text += support::countOf(static_cast<long long>(search.groups.size()), "group", "groups");
    text +=
        ", " + support::countOf(static_cast<long long>(levels), "level", "levels") + " in groups";
    return text;
}

void writeNearText(const near::NearSearch& search, std::size_t shown, const TextSink& sink) {
    std::string text;
    const auto writeSide = [&](std::span<const std::size_t> levels) {
        for (const std::size_t m : levels) text += nearMemberLine(search, m) + "\n";
    };
    if (search.relation == near::NearRelation::Similar) {
        for (std::size_t p = 0; p < search.pairs.size() && p < shown; ++p) {
            const near::PuzzlePair& pair = search.pairs[p];
            text = pairHeading(search, pair, p + 1) + "\n";
            writeSide(search.membersOf(pair.first));
            text += "  and\n";
            writeSide(search.membersOf(pair.second));
            text += "\n";
            sink(text);
        }
    } else {
        for (std::size_t g = 0; g < search.groups.size() && g < shown; ++g) {
            text = groupHeading(search.groups[g], g + 1) + "\n";
            for (std::size_t s = 0; s < search.groups[g].size(); ++s) {
                if (s > 0) text += "  and\n";
                writeSide(search.groups[g][s]);
            }
            text += "\n";
            sink(text);
        }
    }
    sink(nearSummary(search) + "\n");
}

}  // namespace krovane::report
