#include "audit/audit_json.h"

#include <nlohmann/json.hpp>

namespace krovane {

namespace {

using Json = nlohmann::ordered_json;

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
        const auto byte = static_cast<unsigned char>(c);
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 15];
    }
    return hex;
}

}  // namespace

std::string auditJson(const LibraryAudit& audit) {
    // Each file's path is checked once, not once per member.
    std::vector<bool> utf8(audit.files.size());
    for (std::size_t f = 0; f < audit.files.size(); ++f) utf8[f] = isUtf8(audit.files[f]);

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
        groups.push_back({{"group", g + 1}, {"members", std::move(members)}});
    }
    const Json document = {{"summary",
                            {{"files", audit.files.size()},
                             {"levelsRead", audit.levelsRead},
                             {"invalidLevels", audit.invalidLevels},
                             {"groups", audit.groups.size()},
                             {"levelsInGroups", audit.levelsInGroups()}}},
                           {"groups", std::move(groups)}};
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace krovane
