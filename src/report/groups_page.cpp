#include "report/groups_page.h"

#include "canonical/canonical_drawing.h"
#include "report/hex_svg.h"
#include "support/text.h"

namespace krovane::report {

std::string auditPage(const groups::LibraryAudit& audit) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        "<title>Krovane library audit</title>\n<style>";
    page += PAGE_STYLE;
    page += "</style>\n</head>\n<body>\n<h1>Krovane library audit</h1>\n";
    page += "<p class=\"summary\">" + escapeHtml(groups::auditSummary(audit)) + "</p>\n";
    std::size_t number = 0;
    for (const auto& group : audit.groups) {
        support::appendFormat(page,
                              "<section>\n<h2>Group %llu: %llu levels, the same puzzle</h2>\n",
                              static_cast<unsigned long long>(++number),
                              static_cast<unsigned long long>(group.size()));
        page += "<div class=\"members\">\n";
        for (const groups::AuditMember& m : group) {
            const std::string name = support::levelName(audit.files[m.file], m.levelNumber);
            page += "<figure>";
            if (!m.picture.tiles.empty()) page += drawingSvg(m.picture, name);
            support::appendFormat(page, "<figcaption>%s<br/>lines %lld - %lld",
                                  escapeHtml(name).c_str(), static_cast<long long>(m.firstLine),
                                  static_cast<long long>(m.lastLine));
            if (!m.title.empty()) page += "<br/><cite>" + escapeHtml(m.title) + "</cite>";
            page += "</figcaption></figure>\n";
        }
        page += "</div>\n</section>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace krovane::report
