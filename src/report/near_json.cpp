/*
 * Turns a finished near-duplicate search into one JSON document. The summary is built first, from
 * the whole search, because it heads the document; then one relation at a time is built, handed to
 * the stream and dropped. Whether the search's relation is Similar decides between pairs and
 * groups throughout: in the summary's counts, the array's name and the items. The table of which
 * paths are UTF-8 is made once and passed down to where levels are written.
 */
#include "report/near_json.h"

#include <algorithm>
#include <span>

#include "report/json_stream.h"
#include "report/near_text.h"

namespace krovane::report {

namespace {

// The levels of one side, with their canonical sizes but for --similar's
// pairs, whose sides may differ in size.
Json membersJson(const near::NearSearch& search, const std::vector<bool>& utf8,
                 std::span<const std::size_t> levels) {
    // Made an array from the start, since a default Json is null and an empty list would be
    // written as such instead of "[]".
    Json members = Json::array();
    for (const std::size_t m : levels) {
        const near::NearLevel& level = search.levels[m];
        // JsonMember only refers to the path and title, which live in the search, so it is turned
        // into JSON within the same expression and never kept.
        members.push_back(JsonMember{.path = search.files[level.file],
                                     .utf8 = utf8[level.file],
                                     .level = level.levelNumber,
                                     .firstLine = level.firstLine,
                                     .lastLine = level.lastLine,
                                     .withSize = search.relation != near::NearRelation::Similar,
                                     .canonicalWidth = level.canonicalWidth,
                                     .canonicalHeight = level.canonicalHeight,
                                     .title = level.title}
                              .json());
    }
    return members;
}

Json summaryJson(const near::NearSearch& search) {
    Json summary = {{"files", search.files.size()},
                    {"levelsRead", search.levelsRead},
                    {"invalidLevels", search.invalidLevels}};
    if (search.relation == near::NearRelation::Similar) {
        summary["pairs"] = search.pairsFound;
    } else {
        std::size_t levels = 0;
        // Groups hold their levels side by side, so the total is summed over them: groups of 3 and
        // 2 levels give 2 groups and 5 levelsInGroups.
        for (const near::NearGroup& group : search.groups) levels += levelsIn(group);
        summary["groups"] = search.groups.size();
        summary["levelsInGroups"] = levels;
    }
    return summary;
}

Json pairJson(const near::NearSearch& search, const std::vector<bool>& utf8,
              const near::PuzzlePair& pair, std::size_t number) {
    const canonical::Symmetry drawn = near::drawingsRelation(search, pair);
    // The keys come out in the order listed here, since Json is nlohmann's ordered kind; moving a
    // line changes the report's layout.
    return {{"pair", number},
            {"distance", pair.distance()},
            {"walls", pair.walls},
            {"boxes", pair.boxes},
            {"goals", pair.goals},
            {"playerElsewhere", pair.playerElsewhere},
            {"turns", drawn.turns},
            {"mirrored", drawn.mirrored},
            {"first", membersJson(search, utf8, search.membersOf(pair.first))},
            {"second", membersJson(search, utf8, search.membersOf(pair.second))}};
}

Json groupJson(const near::NearSearch& search, const std::vector<bool>& utf8,
               const near::NearGroup& group, std::size_t number) {
    Json puzzles = Json::array();
    for (const std::vector<std::size_t>& side : group) {
        puzzles.push_back(membersJson(search, utf8, side));
    }
    return {{"group", number}, {"puzzles", std::move(puzzles)}};
}

}  // namespace

void writeNearJson(const near::NearSearch& search, std::size_t shown, const TextSink& sink) {
    const std::vector<bool> utf8 = utf8Paths(search.files);
    const bool pairs = search.relation == near::NearRelation::Similar;
    JsonArrayDocument document(sink, summaryJson(search), pairs ? "pairs" : "groups");
    // The cut applies to the relations written, not to the summary above: with 10 groups and
    // `shown` at 4, "groups" says 10 and the array holds 4.
    const std::size_t count = std::min(shown, pairs ? search.pairs.size() : search.groups.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Numbers start at 1, as in the text report and the page, so a pair or group can be found
        // under the same number in each.
        document.add(pairs ? pairJson(search, utf8, search.pairs[i], i + 1)
                           : groupJson(search, utf8, search.groups[i], i + 1));
    }
    document.finish();
}

}  // namespace krovane::report
