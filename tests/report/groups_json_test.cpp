/*
 * Checks the JSON document of a library audit from two sides: what it says and how its bytes are
 * laid out. Audits come either from level files written to a temporary directory and read back, or
 * from hand-filled structures holding names and titles that are hard to encode. The content is
 * compared with the text report of the same audit, the layout with a dump of the parsed document.
 * Random levels use fixed seeds, so a failure repeats.
 */
#include "report/groups_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "hex_text.h"
#include "json_layout.h"
#include "report/groups_text.h"
#include "report/hex_svg.h"
#include "support/text.h"
#include "test_support.h"

namespace krovane::report {
namespace {

using Json = nlohmann::json;

std::string groupsJson(const groups::LibraryAudit& audit) {
    std::string text;
    writeGroupsJson(audit, appendingTo(text));
    return text;
}

// The text report rebuilt from the JSON document alone.
std::string textOf(const Json& document) {
    // Mirrors the text writer for untitled levels and plural counts only: it prints no title and
    // always says "levels", "groups" and "files". Its input must therefore have no titles and no
    // total of one. Reading through at() makes a missing key throw instead of passing as a null
    // value.
    std::string text;
    for (const Json& group : document.at("groups")) {
        const Json& members = group.at("members");
        text += "Group " + std::to_string(group.at("group").get<int>()) + ": " +
                std::to_string(members.size()) + " levels\n";
        for (const Json& m : members) {
            text += "  " + m.at("path").get<std::string>() + " level " +
                    std::to_string(m.at("level").get<long long>()) + " (lines " +
                    std::to_string(m.at("firstLine").get<long long>()) + " - " +
                    std::to_string(m.at("lastLine").get<long long>()) + ")\n";
        }
        text += "\n";
    }
    const Json& s = document.at("summary");
    text += std::to_string(s.at("files").get<long long>()) + " files, " +
            std::to_string(s.at("levelsRead").get<long long>()) + " levels read (" +
            std::to_string(s.at("invalidLevels").get<long long>()) + " invalid), " +
            std::to_string(s.at("groups").get<long long>()) + " groups, " +
            std::to_string(s.at("levelsInGroups").get<long long>()) + " levels in groups\n";
    return text;
}

TEST(GroupsJson, ParsesAndCarriesWhatTheTextCarries) {
    std::mt19937 rng(8);
    testing::TempDir dir;
    std::vector<std::string> files;
    for (int f = 0; f < 3; ++f) {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            const auto rows = testing::randomLevel(rng, 3 + static_cast<int>(rng() % 4));
            // Files 0 and 2 hold each level once, while file 1 holds it twice, the second time
            // passed through orientText with other arguments. Groups thus form even if no two
            // random levels happen to match.
            for (int copy = 0; copy < 1 + f % 2; ++copy) {
                for (const std::string& row : testing::orientText(rows, copy, copy == 1)) {
                    text += row + "\n";
                }
                text += "\n";
            }
        }
        // An invalid last level in each file gives the summary an invalid count above zero to
        // carry.
        text += "# . #\n";
        files.push_back(dir.write("set" + std::to_string(f) + ".hsb", text));
    }
    const groups::LibraryAudit audit = groups::auditLibrary(files, 0);
    // Enough groups for the comparison to mean something, and for the plural that textOf always
    // prints.
    ASSERT_GT(audit.groups.size(), 5u);
    const Json document = Json::parse(groupsJson(audit));
    std::string text;
    writeGroupsText(audit, appendingTo(text));
    EXPECT_EQ(textOf(document), text);
    // The canonical size of every member is its group's.
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        for (std::size_t m = 0; m < audit.groups[g].size(); ++m) {
            const Json& member = document["groups"][g]["members"][m];
            EXPECT_EQ(member["canonicalWidth"], audit.groups[g][m].canonicalWidth);
            EXPECT_EQ(member["canonicalHeight"], audit.groups[g][m].canonicalHeight);
            EXPECT_GT(member["canonicalWidth"].get<int>(), 0);
        }
    }
}

// Names with every byte JSON must escape, and bytes that are not UTF-8.
TEST(GroupsJson, AnyFileNameGivesValidJson) {
    groups::LibraryAudit audit;
    audit.files = {"quote\" and backslash\\", std::string("control\x01\x1f\t\n", 11),
                   "l\xc3\xa4tt \xe6\xbc\xa2\xe5\xad\x97", "bad \xff\xfe byte \xc3"};
    // Two members for each of the four files, matching the groups built below.
    audit.levelsRead = 8;
    for (std::size_t f = 0; f < audit.files.size(); ++f) {
        audit.groups.push_back({{f, 1, 1, 3, 2, 1, {}, {}}, {f, 2, 5, 7, 2, 1, {}, {}}});
    }
    const std::string text = groupsJson(audit);
    const Json document = Json::parse(text);  // throws on invalid JSON or UTF-8
    // The first three names are valid UTF-8, so they come back unchanged after parsing and need no
    // pathBytes.
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(document["groups"][f]["members"][0]["path"], audit.files[f]);
        EXPECT_FALSE(document["groups"][f]["members"][0].contains("pathBytes"));
    }
    const Json& bad = document["groups"][3]["members"][1];
    // Each of the bytes ff, fe and the cut-short c3 becomes its own U+FFFD, so different names
    // could read alike in "path". The hex in pathBytes keeps the original: 62616420 is "bad " and
    // fffe the two bytes after it.
    EXPECT_EQ(bad["path"], "bad \xef\xbf\xbd\xef\xbf\xbd byte \xef\xbf\xbd");
    EXPECT_EQ(bad["pathBytes"], "62616420fffe206279746520c3");
    // Parsing alone would not show how the control byte was written, so the raw text is searched
    // for it.
    EXPECT_EQ(text.find('\x01'), std::string::npos);
}

// Written a group at a time, the document is the one a dump of it whole
// gives: with no group, with names and titles that need escapes or are not
// UTF-8, and with groups read from files.
TEST(GroupsJson, StreamsTheBytesOfTheWholeDocument) {
    groups::LibraryAudit names;
    names.files = {"plain.hsb", "tab\tand \"quote\"", "bad \xff byte"};
    names.levelsRead = 6;
    for (std::size_t f = 0; f < names.files.size(); ++f) {
        // The first member's title mixes a quote, a control byte and a byte that is not UTF-8; the
        // second has none, so both shapes of a member are laid out.
        names.groups.push_back(
            {{f, 1, 1, 3, 2, 1, "Title \"one\"\x01 \xfe", {}}, {f, 2, 5, 7, 2, 1, {}, {}}});
    }
    std::mt19937 rng(3);
    testing::TempDir dir;
    std::string library;
    for (int i = 0; i < 20; ++i) {
        const auto rows = testing::randomLevel(rng, 3 + static_cast<int>(rng() % 3));
        // Each level is written twice, which guarantees groups, and both copies bear the same
        // title.
        for (int copy = 0; copy < 2; ++copy) {
            for (const std::string& row : testing::orientText(rows, copy, false)) {
                library += row + "\n";
            }
            library += "Title: level " + std::to_string(i) + "\n\n";
        }
    }
    const groups::LibraryAudit read = groups::auditLibrary({dir.write("lib.hsb", library)}, 0);
    ASSERT_FALSE(read.groups.empty());
    testing::expectWholeDocumentLayout(groupsJson(names));
    testing::expectWholeDocumentLayout(groupsJson(read));
    // An empty array stays on one line in an indented dump, so a writer that opens the array
    // before its first group must treat this case apart.
    const std::string empty = groupsJson(groups::LibraryAudit{});
    testing::expectWholeDocumentLayout(empty);
    EXPECT_NE(empty.find("\"groups\": []"), std::string::npos) << empty;
}

// Pages and JSON name a file alike: each invalid part of a path becomes one
// U+FFFD, whether cut short, overlong, a surrogate or past U+10FFFF.
TEST(GroupsJson, PagesReplaceBadBytesAsTheJsonDoes) {
    const std::string names[] = {"plain.hsb",        "a\xC3",
                                 "\xE2\x82z",        "\xF0\x28\x8C\x28",
                                 "\xED\xA0\x80",     "\xC0\xAF",
                                 "\xFF\xFE",         "\xE2\x82\xAC.hsb",
                                 "\xF4\x90\x80\x80", "\xE2\x82\xC3\xA9",
                                 "\xF0\x9F\x98\x80", "\xF0\x9F\x98"};
    for (const std::string& name : names) {
        // The replace handler substitutes bad bytes where the default would throw, and other
        // characters stay unescaped. No name here holds a quote, backslash or control character,
        // so stripping the outer quotes leaves exactly the replaced text. For example, E2 82 C3 A9
        // gives one U+FFFD for the cut-short start, then the intact two-byte character.
        const std::string quoted = Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
        EXPECT_EQ(support::validUtf8(name), quoted.substr(1, quoted.size() - 2)) << name;
        // Equal only because these names hold no markup character for escapeHtml to change.
        EXPECT_EQ(escapeHtml(name), support::validUtf8(name));
    }
}

}  // namespace
}  // namespace krovane::report
