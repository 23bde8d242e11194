/*
 * Turns a finished audit or near-duplicate search into indented JSON text with a closing newline.
 * Both writers first work out, once per file, whether its path is UTF-8, then build an array of
 * groups or pairs that looks paths up by file index, and put it after the summary. The JSON type
 * keeps keys in the order they were added, so the output follows the order written here.
 */
#include "audit/audit_json.h"

#include <nlohmann/json.hpp>

namespace krovane {

namespace {

using Json = nlohmann::ordered_json;

// The JSON library's own serializer decides: dump with its default strict handler throws
// type_error on bytes that are not UTF-8. The answer therefore agrees with the strings in which
// the replacing dump below puts U+FFFD.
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
        // Plain char may be signed, and a negative value would index outside the table. As an
        // unsigned byte, 0xE9 gives 14 and 9, so "e9"; each byte takes two digits, a leading zero
        // included.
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

std::string dump(const Json& document) {
    // The replace handler keeps one badly encoded path from throwing here and losing the whole
    // document.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string auditJson(const LibraryAudit& audit) {
    const std::vector<bool> utf8 = utf8Paths(audit.files);

    Json groups = Json::array();
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        Json members = Json::array();
        for (const AuditMember& m : audit.groups[g]) {
            Json member = {
                {"path", audit.files[m.file]},        {"level", m.levelNumber},
                {"firstLine", m.firstLine},           {"lastLine", m.lastLine},
                {"canonicalWidth", m.canonicalWidth}, {"canonicalHeight", m.canonicalHeight}};
            if (!utf8[m.file]) member["pathBytes"] = hexBytes(audit.files[m.file]);
            members.push_back(std::move(member));
        }
        // Numbered from 1 in the order of audit.groups, so the number matches the one formatAudit
        // prints for the same group.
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

std::string nearPairsJson(const NearSearch& search) {
    const std::vector<bool> utf8 = utf8Paths(search.files);
    Json pairs = Json::array();
    for (std::size_t p = 0; p < search.pairs.size(); ++p) {
        const NearPair& pair = search.pairs[p];
        Json levels = Json::array();
        // first and second index search.levels; each level's file then indexes both search.files
        // and utf8.
        for (const std::size_t m : {pair.first, pair.second}) {
            const NearLevel& level = search.levels[m];
            Json member = {{"path", search.files[level.file]},
                           {"level", level.levelNumber},
                           {"firstLine", level.firstLine},
                           {"lastLine", level.lastLine}};
            if (!utf8[level.file]) member["pathBytes"] = hexBytes(search.files[level.file]);
            levels.push_back(std::move(member));
        }
        pairs.push_back({{"pair", p + 1},
                         {"distance", pair.differences.total()},
                         {"walls", pair.differences.walls},
                         {"boxes", pair.differences.boxes},
                         {"goals", pair.differences.goals},
                         {"playerElsewhere", pair.playerElsewhere},
                         {"turns", pair.symmetry.turns},
                         {"mirrored", pair.symmetry.mirrored},
                         {"levels", std::move(levels)}});
    }
    const Json document = {{"summary",
                            {{"files", search.files.size()},
                             {"levelsRead", search.levelsRead},
                             {"invalidLevels", search.invalidLevels},
                             {"pairs", search.pairs.size()}}},
                           {"pairs", std::move(pairs)}};
    return dump(document);
}

}  // namespace krovane
