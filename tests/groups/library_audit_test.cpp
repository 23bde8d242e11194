#include "groups/library_audit.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "canonical/canonical_drawing.h"
#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/collection_parser.h"
#include "hex_text.h"
#include "puzzle/same_puzzle.h"
#include "report/groups_page.h"
#include "test_support.h"

namespace krovane::groups {
namespace {

using Rows = std::vector<std::string>;

// Random levels, each followed by disguised copies: turned, mirrored, and
// with the player moved to another free cell of its area (which may or may
// not be reachable from the first without pushing a box).
std::vector<Rows> generatedLibrary(std::mt19937& rng, int bases) {
    std::vector<Rows> levels;
    for (int b = 0; b < bases; ++b) {
        Rows base = testing::randomLevel(rng, 6 + b % 14);
        levels.push_back(base);
        levels.push_back(testing::orientText(base, static_cast<int>(rng() % 6), rng() % 2 == 0));
        // The player onto another free cell: '@' becomes floor, a floor
        // cell becomes '@'.
        Rows moved = base;
        std::vector<std::pair<std::size_t, std::size_t>> floor;
        for (std::size_t r = 0; r < moved.size(); ++r) {
            for (std::size_t c = 0; c < moved[r].size(); ++c) {
                if (moved[r][c] == '@') moved[r][c] = ' ';
            }
        }
        for (std::size_t r = 0; r < base.size(); ++r) {
            const std::size_t first = base[r].find('#');
            for (std::size_t c = first + 1; c < base[r].size(); ++c) {
                if (base[r][c] == ' ' && (c - first) % 2 == 0 &&
                    base[r].find('#', c) != std::string::npos) {
                    floor.emplace_back(r, c);
                }
            }
        }
        if (!floor.empty()) {
            const auto [r, c] = floor[rng() % floor.size()];
            moved[r][c] = '@';
            levels.push_back(testing::orientText(moved, static_cast<int>(rng() % 6), false));
        }
    }
    return levels;
}

std::string collectionText(const std::vector<Rows>& levels, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        for (const std::string& row : levels[i]) text += row + "\n";
        text += "\n";
    }
    return text;
}

// The tool's rule for one pair: equal canonical layout and size, and equal
// canonical player cells or players that reach each other. `cutOff` counts
// pairs of one layout whose players cannot meet.
bool toolMatches(const collection::Level& a, const collection::Level& b, int& cutOff) {
    const canonical::CanonicalForm formA = canonical::computeCanonicalForm(a).value();
    const canonical::CanonicalForm formB = canonical::computeCanonicalForm(b).value();
    index::IndexEntry x, y;
    x.form = index::borrowForm(formA);
    y.form = index::borrowForm(formB);
    if (index::compareEntries(x, y) != 0) return false;
    const bool match = x.form.canonicalPlayerCell == y.form.canonicalPlayerCell ||
                       puzzle::playersEquivalent(a, x, y);
    cutOff += match ? 0 : 1;
    return match;
}

// Every level with a player of `files`, with its file and number, in walk
// order.
struct WalkedLevels {
    std::vector<std::unique_ptr<collection::Level>> levels;
    std::vector<std::pair<std::size_t, std::int64_t>> where;
};

WalkedLevels readLevels(const std::vector<std::string>& files) {
    WalkedLevels walked;
    for (std::size_t f = 0; f < files.size(); ++f) {
        collection::Collection collection;
        collection.readCollection(files[f]);
        for (auto& level : collection.levels) {
            if (!level || level->playerCell < 0) continue;
            walked.where.emplace_back(f, level->levelNumber);
            walked.levels.push_back(std::move(level));
        }
    }
    return walked;
}

// The group of every level, or -1.
void groupOfEach(const LibraryAudit& audit, const WalkedLevels& walked, std::vector<int>& groupOf) {
    groupOf.assign(walked.levels.size(), -1);
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        ASSERT_GE(audit.groups[g].size(), 2u);
        for (const AuditMember& m : audit.groups[g]) {
            const auto at = std::find(walked.where.begin(), walked.where.end(),
                                      std::pair{m.file, m.levelNumber});
            ASSERT_NE(at, walked.where.end());
            groupOf[static_cast<std::size_t>(at - walked.where.begin())] = static_cast<int>(g);
        }
    }
}

// Members within a group are linked by matches; no match crosses groups or
// reaches an ungrouped level. Counts the matches, and the pairs of one
// layout whose players cannot meet.
void expectGroupsAreTheMatches(const WalkedLevels& walked, const std::vector<int>& groupOf,
                               int& matches, int& cutOff) {
    const std::vector<std::unique_ptr<collection::Level>>& levels = walked.levels;
    std::vector<std::size_t> parent(levels.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&parent](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (std::size_t j = i + 1; j < levels.size(); ++j) {
            if (!toolMatches(*levels[i], *levels[j], cutOff)) continue;
            ++matches;
            ASSERT_NE(groupOf[i], -1) << i << " " << j;
            ASSERT_EQ(groupOf[i], groupOf[j]) << i << " " << j;
            parent[root(i)] = root(j);
        }
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        for (std::size_t j = i + 1; j < levels.size(); ++j) {
            if (groupOf[i] != -1 && groupOf[i] == groupOf[j]) {
                EXPECT_EQ(root(i), root(j)) << i << " " << j;
            }
        }
    }
}

// Groups come in the order of their first member, members in walk order.
void expectWalkOrder(const LibraryAudit& audit) {
    for (std::size_t g = 0; g < audit.groups.size(); ++g) {
        const auto& group = audit.groups[g];
        for (std::size_t k = 1; k < group.size(); ++k) {
            EXPECT_LT(std::pair(group[k - 1].file, group[k - 1].levelNumber),
                      std::pair(group[k].file, group[k].levelNumber));
        }
        if (g > 0) {
            EXPECT_LT(std::pair(audit.groups[g - 1][0].file, audit.groups[g - 1][0].levelNumber),
                      std::pair(group[0].file, group[0].levelNumber));
        }
    }
}

TEST(LibraryAudit, GroupsAreExactlyTheToolsMatches) {
    std::mt19937 rng(77);
    const std::vector<Rows> library = generatedLibrary(rng, 40);
    testing::TempDir dir;
    // Three files, so that groups span files: consecutive levels, the
    // relatives of one base, go to different files.
    std::vector<Rows> dealt[3];
    for (std::size_t i = 0; i < library.size(); ++i) dealt[i % 3].push_back(library[i]);
    std::vector<std::string> files;
    for (const char* name : {"a.hsb", "b.hsb", "c.hsb"}) {
        const std::vector<Rows>& part = dealt[files.size()];
        files.push_back(dir.write(name, collectionText(part, 0, part.size())));
    }
    // And levels that repeat no other.
    std::vector<Rows> alone;
    for (int i = 0; i < 10; ++i) alone.push_back(testing::randomLevel(rng, 8 + i));
    files.push_back(dir.write("d.hsb", collectionText(alone, 0, alone.size())));
    const WalkedLevels walked = readLevels(files);
    // Levels formed only where another level shares their invariant (the
    // real one, or one that puts every layout in one of three classes, so
    // that the forms settle the collisions), or every level formed.
    // The files are read once; the levels left out come from the plans,
    // unbuilt.
    // The last reads the files again whole.
    std::int64_t leftOut[4] = {};
    std::int64_t unbuilt[4] = {};
    const AuditPlan plans[4] = {
        {false, {}, &leftOut[0], &unbuilt[0], true},
        {false,
         [](const collection::Level& level, canonical::HexWalk& walk) {
             return canonical::LayoutInvariantMaker(walk).of(level) % 3;
         },
         &leftOut[1], &unbuilt[1], true},
        {true, {}, &leftOut[2], &unbuilt[2], true},
        {false, {}, &leftOut[3], &unbuilt[3], false},
    };
    for (unsigned workers : {0u, 1u, 3u}) {
        for (const AuditPlan& plan : plans) {
            const LibraryAudit audit = auditLibrary(files, workers, false, {}, plan);
            ASSERT_EQ(audit.levelsRead, static_cast<std::int64_t>(walked.levels.size()));
            std::vector<int> groupOf;
            groupOfEach(audit, walked, groupOf);
            ASSERT_FALSE(HasFatalFailure());
            int matches = 0, cutOff = 0;
            expectGroupsAreTheMatches(walked, groupOf, matches, cutOff);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_GT(matches, 30);
            EXPECT_GT(cutOff, 0);
            expectWalkOrder(audit);
        }
    }
    // The levels in no group were never formed; the weak invariant left
    // fewer out, and forming every level none.
    EXPECT_GT(leftOut[0], leftOut[1]);
    EXPECT_EQ(leftOut[2], 0);
    EXPECT_EQ(leftOut[3], leftOut[0]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(unbuilt[i], leftOut[i]) << i;
    EXPECT_EQ(unbuilt[3], 0);
}

// Whether every tag of `page` is closed in order.
bool wellFormed(const std::string& page) {
    std::vector<std::string> open;
    for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
        if (page.compare(at, 2, "<!") == 0) continue;
        const std::size_t end = page.find('>', at);
        if (end == std::string::npos) return false;
        std::string tag = page.substr(at + 1, end - at - 1);
        if (tag.back() == '/') continue;
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return false;
            open.pop_back();
        } else {
            open.push_back(tag.substr(0, tag.find(' ')));
        }
    }
    return open.empty();
}

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST(LibraryAudit, PageDrawsEveryMemberCellByCell) {
    std::mt19937 rng(5);
    const std::vector<Rows> library = generatedLibrary(rng, 12);
    testing::TempDir dir;
    const std::string file =
        dir.write("lib & more.hsb", collectionText(library, 0, library.size()));
    const LibraryAudit audit = auditLibrary({file}, 2, true);
    ASSERT_FALSE(audit.groups.empty());
    std::string page;
    report::writeGroupsPage(audit, report::appendingTo(page));
    EXPECT_TRUE(wellFormed(page));
    EXPECT_EQ(countOf(page, "<section>"), audit.groups.size());
    EXPECT_EQ(countOf(page, "<svg "), static_cast<std::size_t>(audit.levelsInGroups()));
    EXPECT_EQ(countOf(page, "<script"), 0u);
    EXPECT_EQ(countOf(page, "http://") + countOf(page, "https://"),
              countOf(page, "xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_NE(page.find("lib &amp; more.hsb"), std::string::npos);

    // Each drawing holds one hexagon per drawn cell of its level's picture.
    collection::Collection collection;
    collection.readCollection(file);
    std::size_t from = 0;
    for (const auto& group : audit.groups) {
        for (const AuditMember& m : group) {
            std::vector<collection::CellCode> cells;
            const collection::Level& level = *collection.level(m.levelNumber);
            const canonical::CanonicalForm form =
                canonical::computeCanonicalForm(level, &cells).value();
            const canonical::CanonicalPicture picture = canonical::pictureCanonical(form, cells);
            const auto drawn = static_cast<std::size_t>(
                std::count_if(picture.tiles.begin(), picture.tiles.end(),
                              [](canonical::Tile t) { return t != canonical::Tile::None; }));
            const std::size_t start = page.find("<svg ", from);
            const std::size_t end = page.find("</svg>", start);
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(countOf(page.substr(start, end - start), "<polygon"), drawn);
            from = end;
        }
    }
}

}  // namespace
}  // namespace krovane::groups
