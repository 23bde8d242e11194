/*
 * Streams the library audit as a JSON document: the summary figures, then an array of groups. The
 * summary goes to the array document when it is constructed, each group is built and added in
 * turn, and finish comes after the last add. Only one group's JSON is therefore built here at a
 * time.
 */
#include "report/groups_json.h"

#include "report/json_stream.h"

namespace krovane::report {

namespace {

Json summaryJson(const groups::LibraryAudit& audit) {
    return {{"files", audit.files.size()},
            {"levelsRead", audit.levelsRead},
            {"invalidLevels", audit.invalidLevels},
            {"groups", audit.groups.size()},
            {"levelsInGroups", audit.levelsInGroups()}};
}

// The utf8 flags run parallel to audit.files, so a member's file index picks both its path and its
// flag.
Json groupJson(const groups::LibraryAudit& audit, const std::vector<bool>& utf8,
               const std::vector<groups::AuditMember>& group, std::size_t number) {
    Json members = Json::array();
    for (const groups::AuditMember& m : group) {
        members.push_back(JsonMember{.path = audit.files[m.file],
                                     .utf8 = utf8[m.file],
                                     .level = m.levelNumber,
                                     .firstLine = m.firstLine,
                                     .lastLine = m.lastLine,
                                     .withSize = true,
                                     .canonicalWidth = m.canonicalWidth,
                                     .canonicalHeight = m.canonicalHeight,
                                     .title = m.title}
                              .json());
    }
    return {{"group", number}, {"members", std::move(members)}};
}

}  // namespace

void writeGroupsJson(const groups::LibraryAudit& audit, const TextSink& sink) {
    const std::vector<bool> utf8 = utf8Paths(audit.files);
    JsonArrayDocument document(sink, summaryJson(audit), "groups");
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        // Groups are numbered from 1, so index 0 is written as group 1.
        document.add(groupJson(audit, utf8, audit.groups[g], g + 1));
    }
    document.finish();
}

}  // namespace krovane::report
