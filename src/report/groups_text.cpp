/*
 * Writes the groups as plain text blocks and ends with the summary line. One string is cleared and
 * refilled for each group, then handed to the sink. With no groups, the summary is the only
 * output.
 */
#include "report/groups_text.h"

#include "report/text_lines.h"
#include "support/text.h"

namespace krovane::report {

// Returned without a line break, because the web page sets it inside a paragraph; writeGroupsText
// adds its own.
std::string groupsSummary(const groups::LibraryAudit& audit) {
    return readCounts(audit.files.size(), audit.levelsRead, audit.invalidLevels) + ", " +
           groupCounts(audit.groups.size(), audit.levelsInGroups());
}

void writeGroupsText(const groups::LibraryAudit& audit, const TextSink& sink) {
    std::string text;
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        const std::vector<groups::AuditMember>& group = audit.groups[g];
        text.clear();
        support::appendFormat(text, "Group %llu: %llu levels\n",
                              static_cast<unsigned long long>(g + 1),
                              static_cast<unsigned long long>(group.size()));
        for (const groups::AuditMember& member : group) {
            text += memberLine(audit.files[member.file], member.levelNumber, member.firstLine,
                               member.lastLine, member.title);
            text += "\n";
        }
        text += "\n";
        sink(text);
    }
    sink(groupsSummary(audit) + "\n");
}

}  // namespace krovane::report
