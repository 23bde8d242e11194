// The web pages show titles and file names that anyone may have written: a
// title that is markup must stay text on every page, in the drawings'
// <title> and in the captions alike, or opening the page would run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "groups/library_audit.h"
#include "near/search.h"
#include "report/groups_page.h"
#include "report/hex_svg.h"
#include "report/near_page.h"
#include "test_support.h"

namespace krovane::report {
namespace {

struct EscapeCase {
    const char* text;
    const char* escaped;
};

// Each character the markup gives a meaning to, alone and as an attack: a
// '>' closes a tag, a '"' ends an attribute's value (were a name ever put
// in one), an '&' starts an escape.
const std::vector<EscapeCase> ESCAPE_CASES = {
    {"plain title", "plain title"},
    {"<", "&lt;"},
    {">", "&gt;"},
    {"\"", "&quot;"},
    {"&", "&amp;"},
    {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
    {"\"><svg onload=alert(1)>", "&quot;&gt;&lt;svg onload=alert(1)&gt;"},
    {"a\" onmouseover=\"alert(1)", "a&quot; onmouseover=&quot;alert(1)"},
    // Already escaped text is shown as written, not unescaped.
    {"&lt;b&gt;", "&amp;lt;b&amp;gt;"},
    {"Tom & Jerry's <b>box</b>", "Tom &amp; Jerry's &lt;b&gt;box&lt;/b&gt;"},
};

TEST(PageEscaping, EscapesEveryMarkupCharacter) {
    for (const EscapeCase& c : ESCAPE_CASES) EXPECT_EQ(escapeHtml(c.text), c.escaped) << c.text;
}

// Two copies of a corridor and the corridor with its goal moved two cells:
// one group of copies, one pair at distance 2 and one board, so that every
// page draws and names each level. Every level bears `title`.
std::string titledLevels(const std::string& title) {
    std::string text;
    for (const char* row : {"# @ $ . - - - #", "# @ $ . - - - #", "# @ $ - - . - #"}) {
        text += std::string(" # # # # # # # #\n") + row + "\n # # # # # # # #\nTitle: " + title +
                "\n\n";
    }
    return text;
}

struct Page {
    const char* name;
    std::string (*write)(const std::string& file);
    // Captions, each with the level's title, and level names, in the
    // drawings' <title> and in the captions.
    std::size_t captions;
    std::size_t names;
};

std::string nearPage(const std::string& file, near::NearRelation relation) {
    near::NearSettings settings;
    settings.relation = relation;
    settings.limit = 2;
    const near::NearSearch search = near::searchNearDuplicates({file}, settings);
    EXPECT_EQ(search.pairs.size() + search.groups.size(), 1u) << file;
    std::string page;
    writeNearPage(search, SIZE_MAX, [&page](std::string_view part) { page += part; });
    return page;
}

const std::vector<Page> PAGES = {
    {"--groups --html",
     [](const std::string& file) {
         const groups::LibraryAudit audit = groups::auditLibrary({file}, 1, true);
         EXPECT_EQ(audit.groups.size(), 1u) << file;
         std::string page;
         writeGroupsPage(audit, [&page](std::string_view part) { page += part; });
         return page;
     },
     2, 4},
    {"--similar 2 --html",
     [](const std::string& file) { return nearPage(file, near::NearRelation::Similar); }, 3, 5},
    {"--same-board --html",
     [](const std::string& file) { return nearPage(file, near::NearRelation::SameBoard); }, 3, 5},
};

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Neither the text as written (unless it is its own escape, or a lone
// character the page's own markup holds) nor a tag the cases open.
void expectNoMarkupOf(const std::string& html, const std::string& text, const char* escaped,
                      const char* page) {
    if (text.size() > 1 && text.find(escaped) == std::string::npos) {
        EXPECT_EQ(html.find(text), std::string::npos) << page << ": " << text;
    }
    for (const char* tag : {"<img", "<svg onload", "<b>", "</b>"}) {
        EXPECT_EQ(html.find(tag), std::string::npos) << page << ": " << text;
    }
}

TEST(PageEscaping, TitlesThatAreMarkupStayTextOnEveryPage) {
    for (const EscapeCase& c : ESCAPE_CASES) {
        const std::string title = c.text;
        testing::TempDir dir;
        const std::string file = dir.write("levels.hsb", titledLevels(title));
        for (const Page& page : PAGES) {
            const std::string html = page.write(file);
            EXPECT_EQ(countOf(html, "<cite>" + std::string(c.escaped) + "</cite>"), page.captions)
                << page.name << ", title " << title;
            expectNoMarkupOf(html, title, c.escaped, page.name);
        }
    }
}

#ifndef _WIN32
// A file name, which names each drawing and caption, may hold the same
// characters where the system allows them.
TEST(PageEscaping, FileNamesThatAreMarkupStayTextOnEveryPage) {
    for (const EscapeCase& c : ESCAPE_CASES) {
        const std::string name = c.text;
        testing::TempDir dir;
        const std::string file = dir.write(name + ".hsb", titledLevels("plain"));
        const std::string escapedPath = dir.path().string() + "/" + c.escaped + ".hsb level ";
        for (const Page& page : PAGES) {
            const std::string html = page.write(file);
            EXPECT_EQ(countOf(html, escapedPath), page.names) << page.name << ", file " << name;
            expectNoMarkupOf(html, file, c.escaped, page.name);
        }
    }
}
#endif

}  // namespace
}  // namespace krovane::report
