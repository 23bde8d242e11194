#include "near/search.h"

#include <algorithm>
#include <unordered_map>

#include "groups/library_audit.h"
#include "index/layout_prefix.h"
#include "index/level_index.h"
#include "near/parts.h"
#include "puzzle/same_puzzle.h"
#include "support/hashing.h"
#include "support/in_parallel.h"
#include "support/sort_in_halves.h"

namespace krovane::near {

canonical::Symmetry drawingsRelation(const NearSearch& search, const PuzzlePair& pair) {
    // The placement lays the second's canonical area over the first's; each
    // drawing is its canonical area under the level's own orientation.
    const NearLevel& first = search.firstLevelOf(pair.first);
    const NearLevel& second = search.firstLevelOf(pair.second);
    const canonical::Symmetry secondOntoFirst = canonical::Symmetry::fromIndex(pair.symmetry);
    return second.orientation.inverse().after(secondOntoFirst.inverse().after(first.orientation));
}

NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                const std::function<void(const std::string&)>& unreadable) {
    NearSearch search;
    search.relation = settings.relation;
    search.files = std::move(files);

    // As the library audit reads: each level's entry and region, and its
    // layout's canonical cells in one buffer, for the layouts' areas; or, for
    // --similar, which keeps every area, the area itself, built as the
    // layout is first met, so that the cells are never held.
    const bool similar = settings.relation == NearRelation::Similar;
    struct ReadLevel {
        puzzle::PuzzleIdentity puzzle;  // the entry, kept by `entries`, and the region
        std::size_t cells = 0;          // offset into `cells`, or into `areas` for --similar
        // The layout's head, which orders most pairs without reading entries.
        index::LayoutPrefix prefix;
    };
    bool packed = true;
    std::vector<ReadLevel> read;
    std::vector<collection::CellCode> cells;
    std::vector<NearArea> areas;
    index::EntryStore entries;
    // Copies share their layout's cells: a library of one level repeated
    // holds its cells once.
    const auto hashOf = [](index::StoredEntry e) {
        const index::EntryForm form = index::EntryStore::form(e);
        return static_cast<std::size_t>(support::hashBytes(
            form.keyBytes, static_cast<std::size_t>(std::max(form.keyLength, 0)),
            support::FNV_OFFSET ^ static_cast<std::uint64_t>(form.canonicalWidth)));
    };
    const auto sameLayout = [](index::StoredEntry a, index::StoredEntry b) {
        return index::compareLayouts(index::EntryStore::form(a), index::EntryStore::form(b)) == 0;
    };
    std::unordered_map<index::StoredEntry, std::size_t, decltype(hashOf), decltype(sameLayout)>
        cellsOf(64, hashOf, sameLayout);
    groups::readAuditedLevels(
        search.files, settings.workers, unreadable, search.levelsRead, search.invalidLevels,
        [&](pipeline::PreparedLevel& prepared, std::size_t file) {
            const canonical::CanonicalForm& form = prepared.form();
            const collection::Level& level = prepared.level();
            const index::StoredEntry entry = entries.add(*prepared.entry(), nullptr);
            const auto [at, added] = cellsOf.emplace(entry, similar ? areas.size() : cells.size());
            if (added && similar) {
                fillNearArea(form, prepared.cells(), areas.emplace_back(), true);
                areas.back().cells.shrink_to_fit();
            } else if (added) {
                cells.insert(cells.end(), prepared.cells().begin(), prepared.cells().end());
            }
            const index::EntryForm& layout = prepared.entry()->form;
            packed = packed && index::LayoutPrefix::fits(layout);
            read.push_back(
                {{entry, prepared.playerRegion}, at->second, index::LayoutPrefix::of(layout)});
            search.levels.push_back({file, level.levelNumber, level.firstLine, level.lastLine,
                                     canonical::Symmetry::fromVariantCode(form.variantCode), 0, 0,
                                     canonicalPlayer(form), form.canonicalWidth,
                                     form.canonicalHeight, level.title});
        });

    cellsOf.clear();
    cellsOf.rehash(0);

    // One sort folds the levels into puzzles, puzzle after puzzle of each
    // layout, each puzzle's levels in walk order.
    std::vector<std::size_t>& members = search.members;
    members.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) members[i] = i;
    // Nothing else runs now, so both cores sort.
    support::sortSplitAtMedian(
        members,
        [&read, packed](std::size_t x, std::size_t y) {
            if (packed) {
                const std::int32_t byPrefix = read[x].prefix.compare(read[y].prefix);
                if (byPrefix != 0) return byPrefix < 0;
            }
            const std::int32_t order =
                puzzle::comparePuzzleIdentities(read[x].puzzle, read[y].puzzle);
            return order != 0 ? order < 0 : x < y;
        },
        settings.workers);
    near::Layouts layouts;
    std::vector<std::size_t> layoutLevel;  // a level of each layout, for its area
    for (std::size_t i = 0; i < members.size(); ++i) {
        const ReadLevel& level = read[members[i]];
        // Different heads are different layouts, without reading the entries.
        const bool newLayout =
            i == 0 || (packed && read[members[i - 1]].prefix.compare(level.prefix) != 0) ||
            index::compareLayouts(index::EntryStore::form(read[members[i - 1]].puzzle.entry),
                                  index::EntryStore::form(level.puzzle.entry)) != 0;
        if (newLayout) {
            layouts.firstPuzzle.push_back(static_cast<std::uint32_t>(search.puzzles.size()));
            layoutLevel.push_back(members[i]);
        }
        if (newLayout || !(read[members[i - 1]].puzzle == level.puzzle)) {
            search.puzzles.push_back({layoutLevel.size() - 1, static_cast<std::uint32_t>(i), 0});
        }
        ++search.puzzles.back().count;
        NearLevel& near = search.levels[members[i]];
        near.layout = layoutLevel.size() - 1;
        near.puzzle = static_cast<std::uint32_t>(search.puzzles.size() - 1);
    }
    layouts.firstPuzzle.push_back(static_cast<std::uint32_t>(search.puzzles.size()));

    const near::AreaSource areaOf = [&](std::size_t l, NearArea& area, bool largestLines) {
        const ReadLevel& level = read[layoutLevel[l]];
        const index::EntryForm form = index::EntryStore::form(level.puzzle.entry);
        fillNearArea(
            form,
            {cells.data() + level.cells, static_cast<std::size_t>(form.canonicalWidth) *
                                             static_cast<std::size_t>(form.canonicalHeight)},
            area, largestLines);
    };
    if (!similar) search.layouts.resize(layouts.count());
    const PairRule rule(search, settings);
    if (settings.relation == NearRelation::Similar) {
        // Into layout order, in place: area `from[l]` belongs at l.
        std::vector<std::size_t> from(layouts.count());
        for (std::size_t l = 0; l < from.size(); ++l) from[l] = read[layoutLevel[l]].cells;
        search.layouts = std::move(areas);
        near::permute(search.layouts, from, false);
        // The levels' entries served the folding; the search needs only the
        // areas, so they go before it.
        std::vector<ReadLevel>().swap(read);
        std::vector<std::size_t>().swap(layoutLevel);
        entries = index::EntryStore();
        near::findSimilarPairs(search, layouts, rule, settings);
    } else {
        if (settings.relation == NearRelation::SameBoard) {
            near::findSameBoards(search, layouts, rule, areaOf, settings.workers);
        } else {
            near::findReversed(search, layouts, rule, areaOf, settings.workers);
        }
        // Only the groups' layouts are drawn.
        for (const NearGroup& group : search.groups) {
            for (const std::vector<std::size_t>& side : group) {
                for (const std::size_t m : side) {
                    NearArea& area = search.layouts[search.levels[m].layout];
                    if (area.cells.empty()) areaOf(search.levels[m].layout, area, false);
                }
            }
        }
        std::sort(search.groups.begin(), search.groups.end(),
                  [](const NearGroup& a, const NearGroup& b) { return a[0][0] < b[0][0]; });
    }
    return search;
}

}  // namespace krovane::near
