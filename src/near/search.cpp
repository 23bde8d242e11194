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

namespace {

// A level as read, until the levels are folded into puzzles.
struct ReadLevel {
    puzzle::PuzzleIdentity puzzle;  // the entry, kept by the run's store, and the region
    std::size_t cells = 0;          // offset into the run's cells, or its areas for --similar
    // The layout's head, which orders most pairs without reading entries.
    index::LayoutPrefix prefix;
};

// Layouts by their key, so that copies share their layout's cells.
struct LayoutHash {
    std::size_t operator()(index::StoredEntry e) const {
        const index::EntryForm form = index::EntryStore::form(e);
        return static_cast<std::size_t>(support::hashBytes(
            form.keyBytes, static_cast<std::size_t>(std::max(form.keyLength, 0)),
            support::FNV_OFFSET ^ static_cast<std::uint64_t>(form.canonicalWidth)));
    }
};
struct SameLayout {
    bool operator()(index::StoredEntry a, index::StoredEntry b) const {
        return index::compareLayouts(index::EntryStore::form(a), index::EntryStore::form(b)) == 0;
    }
};

// One search, from the files to what it found. The levels are read as the
// library audit reads them: each level's entry and region, and its layout's
// canonical cells in one buffer, for the layouts' areas; or, for --similar,
// which keeps every area, the area itself, built as the layout is first
// met, so that the cells are never held. One sort then folds the levels
// into puzzles and layouts, which the relation's part searches.
class SearchRun {
  public:
    SearchRun(std::vector<std::string> files, const NearSettings& settings);

    NearSearch run(const std::function<void(const std::string&)>& unreadable,
                   NearStatistics& statistics);

  private:
    // Reads every level of the files, in walk order.
    void readLevels(const std::function<void(const std::string&)>& unreadable);
    // Keeps one level read, and its layout's cells or area the first time
    // the layout is met.
    void addLevel(pipeline::PreparedLevel& prepared, std::size_t file);
    // Sorts the levels puzzle after puzzle of each layout, each puzzle's
    // levels in walk order.
    void sortMembers();
    // Folds the sorted levels into puzzles and layouts.
    void foldPuzzles();
    // Whether the level at place i of the sort begins a layout.
    bool beginsLayout(std::size_t i) const;
    // --similar: the areas into layout order, what served the folding let
    // go, and the pairs.
    void findPairs(NearStatistics& statistics);
    // --same-board, --reversed: the groups, in order of their first level,
    // with only their layouts drawn.
    void findGroups();
    // Fills `area` with the layout's, from the cells kept.
    void areaOf(std::size_t layout, NearArea& area, bool largestLines) const;

    const NearSettings& settings_;
    const bool similar_;
    NearSearch search_;
    bool packed_ = true;  // every layout's head fits a prefix
    std::vector<ReadLevel> read_;
    std::vector<collection::CellCode> cells_;
    std::vector<NearArea> areas_;
    index::EntryStore entries_;
    // Copies share their layout's cells: a library of one level repeated
    // holds its cells once.
    std::unordered_map<index::StoredEntry, std::size_t, LayoutHash, SameLayout> cellsOf_;
    Layouts layouts_;
    std::vector<std::size_t> layoutLevel_;  // a level of each layout, for its area
};

SearchRun::SearchRun(std::vector<std::string> files, const NearSettings& settings)
    : settings_(settings), similar_(settings.relation == NearRelation::Similar), cellsOf_(64) {
    search_.relation = settings.relation;
    search_.files = std::move(files);
}

NearSearch SearchRun::run(const std::function<void(const std::string&)>& unreadable,
                          NearStatistics& statistics) {
    readLevels(unreadable);
    sortMembers();
    foldPuzzles();
    if (similar_) {
        findPairs(statistics);
    } else {
        findGroups();
    }
    return std::move(search_);
}

void SearchRun::readLevels(const std::function<void(const std::string&)>& unreadable) {
    groups::readAuditedLevels(
        search_.files, settings_.workers, unreadable, search_.levelsRead, search_.invalidLevels,
        [this](pipeline::PreparedLevel& prepared, std::size_t file) { addLevel(prepared, file); });
    cellsOf_.clear();
    cellsOf_.rehash(0);
}

void SearchRun::addLevel(pipeline::PreparedLevel& prepared, std::size_t file) {
    const canonical::CanonicalForm& form = prepared.form();
    const collection::Level& level = prepared.level();
    const index::StoredEntry entry = entries_.add(*prepared.entry(), nullptr);
    const auto [at, added] = cellsOf_.emplace(entry, similar_ ? areas_.size() : cells_.size());
    if (added && similar_) {
        fillNearArea(form, prepared.cells(), areas_.emplace_back(), true);
        areas_.back().cells.shrink_to_fit();
    } else if (added) {
        cells_.insert(cells_.end(), prepared.cells().begin(), prepared.cells().end());
    }
    const index::EntryForm& layout = prepared.entry()->form;
    packed_ = packed_ && index::LayoutPrefix::fits(layout);
    read_.push_back({{entry, prepared.playerRegion}, at->second, index::LayoutPrefix::of(layout)});
    search_.levels.push_back({file, level.levelNumber, level.firstLine, level.lastLine,
                              canonical::Symmetry::fromVariantCode(form.variantCode), 0, 0,
                              canonicalPlayer(form), form.canonicalWidth, form.canonicalHeight,
                              collection::displayTitle(level)});
}

void SearchRun::sortMembers() {
    std::vector<std::size_t>& members = search_.members;
    members.resize(read_.size());
    for (std::size_t i = 0; i < read_.size(); ++i) members[i] = i;
    // Nothing else runs now, so both cores sort.
    support::sortSplitAtMedian(
        members,
        [this](std::size_t x, std::size_t y) {
            if (packed_) {
                const std::int32_t byPrefix = read_[x].prefix.compare(read_[y].prefix);
                if (byPrefix != 0) return byPrefix < 0;
            }
            const std::int32_t order =
                puzzle::comparePuzzleIdentities(read_[x].puzzle, read_[y].puzzle);
            return order != 0 ? order < 0 : x < y;
        },
        settings_.workers);
}

void SearchRun::foldPuzzles() {
    const std::vector<std::size_t>& members = search_.members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const bool newLayout = beginsLayout(i);
        if (newLayout) {
            layouts_.firstPuzzle.push_back(static_cast<std::uint32_t>(search_.puzzles.size()));
            layoutLevel_.push_back(members[i]);
        }
        if (newLayout || !(read_[members[i - 1]].puzzle == read_[members[i]].puzzle)) {
            search_.puzzles.push_back({layoutLevel_.size() - 1, static_cast<std::uint32_t>(i), 0});
        }
        ++search_.puzzles.back().count;
        NearLevel& near = search_.levels[members[i]];
        near.layout = layoutLevel_.size() - 1;
        near.puzzle = static_cast<std::uint32_t>(search_.puzzles.size() - 1);
    }
    layouts_.firstPuzzle.push_back(static_cast<std::uint32_t>(search_.puzzles.size()));
}

bool SearchRun::beginsLayout(std::size_t i) const {
    if (i == 0) return true;
    const ReadLevel& level = read_[search_.members[i]];
    const ReadLevel& previous = read_[search_.members[i - 1]];
    // Different heads are different layouts, without reading the entries.
    return (packed_ && previous.prefix.compare(level.prefix) != 0) ||
           index::compareLayouts(index::EntryStore::form(previous.puzzle.entry),
                                 index::EntryStore::form(level.puzzle.entry)) != 0;
}

void SearchRun::findPairs(NearStatistics& statistics) {
    // Into layout order, in place: area `from[l]` belongs at l.
    std::vector<std::size_t> from(layouts_.count());
    for (std::size_t l = 0; l < from.size(); ++l) from[l] = read_[layoutLevel_[l]].cells;
    search_.layouts = std::move(areas_);
    permute(search_.layouts, from, false);
    // The levels' entries served the folding; the search needs only the
    // areas, so they go before it.
    std::vector<ReadLevel>().swap(read_);
    std::vector<std::size_t>().swap(layoutLevel_);
    entries_ = index::EntryStore();
    findSimilarPairs(search_, layouts_, PairRule(search_, settings_), settings_, statistics);
}

void SearchRun::findGroups() {
    search_.layouts.resize(layouts_.count());
    const PairRule rule(search_, settings_);
    const AreaSource areaSource = [this](std::size_t l, NearArea& area, bool largestLines) {
        areaOf(l, area, largestLines);
    };
    if (settings_.relation == NearRelation::SameBoard) {
        findSameBoards(search_, layouts_, rule, areaSource, settings_.workers);
    } else {
        findReversed(search_, layouts_, rule, areaSource, settings_.workers);
    }
    for (const NearGroup& group : search_.groups) {
        for (const std::vector<std::size_t>& side : group) {
            for (const std::size_t m : side) {
                NearArea& area = search_.layouts[search_.levels[m].layout];
                if (area.cells.empty()) areaOf(search_.levels[m].layout, area, false);
            }
        }
    }
    std::sort(search_.groups.begin(), search_.groups.end(),
              [](const NearGroup& a, const NearGroup& b) { return a[0][0] < b[0][0]; });
}

void SearchRun::areaOf(std::size_t layout, NearArea& area, bool largestLines) const {
    const ReadLevel& level = read_[layoutLevel_[layout]];
    const index::EntryForm form = index::EntryStore::form(level.puzzle.entry);
    fillNearArea(form,
                 {cells_.data() + level.cells, static_cast<std::size_t>(form.canonicalWidth) *
                                                   static_cast<std::size_t>(form.canonicalHeight)},
                 area, largestLines);
}

}  // namespace

NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                const std::function<void(const std::string&)>& unreadable) {
    NearStatistics statistics;
    return searchNearDuplicates(std::move(files), settings, statistics, unreadable);
}

NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                NearStatistics& statistics,
                                const std::function<void(const std::string&)>& unreadable) {
    return SearchRun(std::move(files), settings).run(unreadable, statistics);
}

}  // namespace krovane::near
