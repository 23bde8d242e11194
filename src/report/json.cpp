/*
 * Writes audits and near-duplicate searches as JSON, using an ordered type so that keys keep the
 * order they are added in. auditJson builds the whole document in memory and returns it as a
 * string. writeNearJson sends pieces to a sink instead: the summary, each relation, then the
 * closing brackets, with nested indenting every piece to fit its place. In both, a path that is
 * not valid UTF-8 is also given as hexadecimal bytes.
 */
#include "report/json.h"

#include <nlohmann/json.hpp>

namespace krovane::report {

namespace {

using Json = nlohmann::ordered_json;

// Building the value does not check the bytes; dump with its default strict handler does, and
// throws type_error on a bad sequence.
bool isUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

std::string hexBytes(const std::string& text) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (const char c : text) {
        // Plain char may be signed, and a byte above 127 would then give a negative index into the
        // digits. Byte 0xE9 becomes e9.
        const auto byte = static_cast<unsigned char>(c);
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 15];
    }
    return hex;
}

// Each file's path is checked once, not once per member.
std::vector<bool> utf8Paths(const std::vector<std::string>& files) {
    std::vector<bool> utf8(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) utf8[f] = isUtf8(files[f]);
    return utf8;
}

// The replace handler writes U+FFFD for bad bytes, where the default would throw and lose the
// document over one path or title.
std::string dump(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string auditJson(const groups::LibraryAudit& audit) {
    const std::vector<bool> utf8 = utf8Paths(audit.files);

    Json groups = Json::array();
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        Json members = Json::array();
        for (const groups::AuditMember& m : audit.groups[g]) {
            Json member = {
                {"path", audit.files[m.file]},        {"level", m.levelNumber},
                {"firstLine", m.firstLine},           {"lastLine", m.lastLine},
                {"canonicalWidth", m.canonicalWidth}, {"canonicalHeight", m.canonicalHeight}};
            // The optional keys are added after the fixed ones and so come last in the object; a
            // script must expect either to be absent.
            if (!m.title.empty()) member["title"] = m.title;
            if (!utf8[m.file]) member["pathBytes"] = hexBytes(audit.files[m.file]);
            members.push_back(std::move(member));
        }
        groups.push_back({{"group", g + 1}, {"members", std::move(members)}});
    }
    const Json document = {{"summary",
                            {{"files", audit.files.size()},
                             {"levelsRead", audit.levelsRead},
                             {"invalidLevels", audit.invalidLevels},
                             {"groups", audit.groups.size()},
                             {"levelsInGroups", audit.levelsInGroups()}}},
                           {"groups", std::move(groups)}};
    return dump(document);
}

namespace {

// One part of a document written piece by piece, as a whole document's
// dump would lay it out `depth` levels down.
std::string nested(const Json& value, int depth) {
    // A line break inside a string is dumped as an escape, so each raw one found below is layout
    // and can take the indent.
    std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += indent.size()) {
        // The position moves past the line break before the insert, and the loop then skips the
        // inserted spaces. The first line gets no indent, since the caller has already placed it.
        text.insert(++at, indent);
    }
    return text;
}

}  // namespace

void writeNearJson(const near::NearSearch& search, std::size_t shown, const TextSink& sink) {
    const std::vector<bool> utf8 = utf8Paths(search.files);
    const auto membersOf = [&](std::span<const std::size_t> levels) {
        Json members = Json::array();
        for (const std::size_t m : levels) {
            const near::NearLevel& level = search.levels[m];
            Json member = {{"path", search.files[level.file]},
                           {"level", level.levelNumber},
                           {"firstLine", level.firstLine},
                           {"lastLine", level.lastLine}};
            // Levels in a Similar search are written without their canonical size; the other
            // relations include it.
            if (search.relation != near::NearRelation::Similar) {
                member["canonicalWidth"] = level.canonicalWidth;
                member["canonicalHeight"] = level.canonicalHeight;
            }
            if (!level.title.empty()) member["title"] = level.title;
            if (!utf8[level.file]) member["pathBytes"] = hexBytes(search.files[level.file]);
            members.push_back(std::move(member));
        }
        return members;
    };
    const bool pairs = search.relation == near::NearRelation::Similar;
    Json summary = {{"files", search.files.size()},
                    {"levelsRead", search.levelsRead},
                    {"invalidLevels", search.invalidLevels}};
    if (pairs) {
        summary["pairs"] = search.pairsFound;
    } else {
        // Counts the levels of all groups, so the summary does not shrink when shown cuts the
        // list.
        std::size_t levels = 0;
        for (const near::NearGroup& group : search.groups) levels += levelsIn(group);
        summary["groups"] = search.groups.size();
        summary["levelsInGroups"] = levels;
    }
    // The brackets and indents written by hand copy the two-space layout of dump, so the pieces
    // join into one evenly laid out document.
    sink("{\n  \"summary\": " + nested(summary, 1) + ",\n  \"" + (pairs ? "pairs" : "groups") +
         "\": [");
    // Caps the list at what the search holds, so a larger shown writes everything and 0 gives an
    // empty array.
    const std::size_t count = std::min(shown, pairs ? search.pairs.size() : search.groups.size());
    for (std::size_t i = 0; i < count; ++i) {
        Json item;
        if (pairs) {
            const near::PuzzlePair& pair = search.pairs[i];
            const canonical::Symmetry drawn = near::drawingsRelation(search, pair);
            item = {{"pair", i + 1},
                    {"distance", pair.distance()},
                    {"walls", pair.walls},
                    {"boxes", pair.boxes},
                    {"goals", pair.goals},
                    {"playerElsewhere", pair.playerElsewhere},
                    {"turns", drawn.turns},
                    {"mirrored", drawn.mirrored},
                    {"first", membersOf(search.membersOf(pair.first))},
                    {"second", membersOf(search.membersOf(pair.second))}};
        } else {
            Json puzzles = Json::array();
            for (const std::vector<std::size_t>& side : search.groups[i]) {
                puzzles.push_back(membersOf(side));
            }
            item = {{"group", i + 1}, {"puzzles", std::move(puzzles)}};
        }
        // The separator goes before each item, so no comma is left after the last one. Items sit
        // two levels deep, hence four spaces here and a depth of 2.
        sink((i == 0 ? "\n    " : ",\n    ") + nested(item, 2));
    }
    // With no items the bracket closes on the line that opened it, as dump writes an empty array.
    sink(count == 0 ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace krovane::report
