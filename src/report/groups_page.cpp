/*
 * Writes the audit as an HTML page in pieces: the head with the summary, one section per group,
 * then the closing tags. Each piece is a string handed to the sink before the next is built, so
 * only one group's drawings are held here at a time. The order matters, since the first piece
 * opens the body that the last one closes. Names, titles and the summary are escaped on their way
 * into the markup.
 */
#include "report/groups_page.h"

#include "canonical/canonical_drawing.h"
#include "report/groups_text.h"
#include "report/hex_svg.h"
#include "support/text.h"

namespace krovane::report {

namespace {

// The page up to its first group: the style and the summary.
std::string pageHead(const groups::LibraryAudit& audit) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<title>Krovane library audit</title>\n<style>";
    page += PAGE_STYLE;
    page += "</style>\n</head>\n<body>\n<h1>Krovane library audit</h1>\n";
    page += "<p class=\"summary\">" + escapeHtml(groupsSummary(audit)) + "</p>\n";
    return page;
}

// Group `number`: every member drawn, named beneath with its lines and title.
std::string groupSection(const groups::LibraryAudit& audit,
                         const std::vector<groups::AuditMember>& group, std::size_t number) {
    std::string page;
    support::appendFormat(page, "<section>\n<h2>Group %llu: %llu levels, the same puzzle</h2>\n",
                          static_cast<unsigned long long>(number),
                          static_cast<unsigned long long>(group.size()));
    page += "<div class=\"members\">\n";
    for (const groups::AuditMember& m : group) {
        const std::string name = support::levelName(audit.files[m.file], m.levelNumber);
        page += "<figure>";
        // A member with no tiles keeps its caption but gets no drawing. The name is passed
        // unescaped because drawingSvg escapes its label; escaping twice would show entities as
        // text.
        if (!m.picture.tiles.empty()) page += drawingSvg(m.picture, name);
        support::appendFormat(page, "<figcaption>%s<br/>lines %lld - %lld",
                              escapeHtml(name).c_str(), static_cast<long long>(m.firstLine),
                              static_cast<long long>(m.lastLine));
        if (!m.title.empty()) page += "<br/><cite>" + escapeHtml(m.title) + "</cite>";
        page += "</figcaption></figure>\n";
    }
    page += "</div>\n</section>\n";
    return page;
}

}  // namespace

void writeGroupsPage(const groups::LibraryAudit& audit, const TextSink& sink) {
    sink(pageHead(audit));
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        sink(groupSection(audit, audit.groups[g], g + 1));
    }
    sink("</body>\n</html>\n");
}

}  // namespace krovane::report
