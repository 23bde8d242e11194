#include "audit/near_duplicates.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <span>
#include <thread>
#include <tuple>
#include <utility>

#include "collection/text.h"
#include "driver/level_pipeline.h"
#include "driver/same_puzzle.h"
#include "index/level_index.h"

namespace krovane {

namespace {

// Runs work(worker, i) for every i below count, on `workers` threads taking
// every workers-th index (0: on the calling thread, as worker 0).
template <typename Work>
void inParallel(std::size_t count, unsigned workers, const Work& work) {
    if (workers <= 1 || count < 2) {
        for (std::size_t i = 0; i < count; ++i) work(0, i);
        return;
    }
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&work, w, workers, count] {
            for (std::size_t i = w; i < count; i += workers) work(w, i);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

// The levels of each layout, and each level's puzzle, which tells the
// puzzles of one layout apart.
struct Layouts {
    // Level indexes, puzzle after puzzle and layout after layout; layout l's
    // are byLayout[starts[l], starts[l + 1]).
    std::vector<std::size_t> byLayout;
    std::vector<std::size_t> starts;
    std::vector<PuzzleIdentity> puzzles;  // per level

    std::span<const std::size_t> members(std::size_t layout) const {
        return {byLayout.data() + starts[layout], starts[layout + 1] - starts[layout]};
    }
};

class PairRule {
  public:
    PairRule(const NearSearch& search, const NearSettings& settings)
        : search_(search),
          firstChecked_(settings.against ? settings.firstCheckedFile : 0),
          everyPair_(!settings.against) {}

    bool checked(std::size_t level) const { return search_.levels[level].file >= firstChecked_; }
    // A pair of levels may be reported: any pair without --against; with
    // it, a checked level with a library level or an earlier one of its
    // own file.
    bool allowed(std::size_t x, std::size_t y) const {
        if (everyPair_) return true;
        const bool cx = checked(x), cy = checked(y);
        if (cx != cy) return true;
        return cx && search_.levels[x].file == search_.levels[y].file;
    }
    bool everyPair() const { return everyPair_; }

  private:
    const NearSearch& search_;
    std::size_t firstChecked_;
    bool everyPair_;
};

// How `second`'s drawing lies against `first`'s, given the placement that
// maps second's canonical area onto first's.
Symmetry drawingsRelation(const NearLevel& first, const NearLevel& second,
                          Symmetry secondOntoFirst) {
    return second.orientation.inverse().after(secondOntoFirst.inverse().after(first.orientation));
}

Placement inversePlacement(const Placement& placement) {
    const Symmetry inverse = placement.symmetry.inverse();
    const AxialPoint back = inverse.apply(placement.offset);
    return {inverse, {-back.q, -back.r}};
}

NearPair makePair(const NearSearch& search, std::size_t x, std::size_t y, const Placement& yOntoX,
                  const CellDifferences& differences) {
    NearPair pair;
    pair.differences = differences;
    // The placement maps y's area onto x's; pairs name the earlier level first.
    const Placement placement = x < y ? yOntoX : inversePlacement(yOntoX);
    pair.first = std::min(x, y);
    pair.second = std::max(x, y);
    pair.placement = placement;
    pair.symmetry =
        drawingsRelation(search.levels[pair.first], search.levels[pair.second], placement.symmetry);
    return pair;
}

// Pairs of one layout whose players stand in different regions.
void addPlayerElsewherePairs(NearSearch& search, const Layouts& layouts, const PairRule& rule) {
    for (std::size_t layout = 0; layout + 1 < layouts.starts.size(); ++layout) {
        const std::span<const std::size_t> members = layouts.members(layout);
        // Sorted by puzzle: one puzzle when the first and last are one.
        if (layouts.puzzles[members.front()] == layouts.puzzles[members.back()]) continue;
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                const std::size_t x = members[i], y = members[j];
                if (layouts.puzzles[x] == layouts.puzzles[y] || !rule.allowed(x, y)) continue;
                NearPair pair = makePair(search, x, y, {}, {});
                pair.playerElsewhere = true;
                search.pairs.push_back(pair);
            }
        }
    }
}

struct LayoutPair {
    std::size_t a = 0;
    std::size_t b = 0;
    ClosestPlacement closest;  // b's area over a's
};

bool withinCounts(const NearArea& a, const NearArea& b, std::int32_t limit) {
    if (std::abs(a.boxes - b.boxes) > limit || std::abs(a.goals - b.goals) > limit) return false;
    for (std::size_t k = 0; k < a.widths.size(); ++k) {
        if (std::abs(a.widths[k] - b.widths[k]) > limit) return false;
    }
    return true;
}

// Every pair of different layouts within the limit. Layouts are taken in
// order of their open cells and then boxes, so each meets only those with
// at most `limit` more open cells and a number of boxes within it; goals and
// widths prune further before any placement is tried.
std::vector<LayoutPair> closeLayouts(const NearSearch& search, const Layouts& layouts,
                                     const PairRule& rule, std::int32_t limit, unsigned workers,
                                     std::uint64_t& searched) {
    const std::vector<NearArea>& areas = search.layouts;
    const auto countsOf = [&areas](std::size_t l) {
        return std::make_pair(areas[l].open(), areas[l].boxes);
    };
    std::vector<std::size_t> order(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return countsOf(x) < countsOf(y); });
    // Whether a layout has a checked level, when only pairs with one count.
    std::vector<bool> hasChecked(areas.size(), true);
    if (!rule.everyPair()) {
        for (std::size_t l = 0; l < areas.size(); ++l) {
            const std::span<const std::size_t> members = layouts.members(l);
            hasChecked[l] = std::any_of(members.begin(), members.end(),
                                        [&rule](std::size_t m) { return rule.checked(m); });
        }
    }
    const unsigned threads = std::max(1u, workers);
    std::vector<std::vector<LayoutPair>> found(threads);
    std::vector<PlacementSearch> searches(threads);
    std::vector<std::uint64_t> counts(threads, 0);
    inParallel(order.size(), workers, [&](unsigned worker, std::size_t p) {
        const std::size_t x = order[p];
        const NearArea& a = areas[x];
        bool drawn = false;
        // Each number of open cells from x's to `limit` more, the boxes
        // within the limit; pairs of equal counts are met once, from the
        // earlier of the two.
        for (std::int32_t open = a.open(); open <= a.open() + limit; ++open) {
            const auto from = std::lower_bound(
                order.begin() + static_cast<std::ptrdiff_t>(p + 1), order.end(),
                std::make_pair(open, a.boxes - limit),
                [&](std::size_t l, const std::pair<std::int32_t, std::int32_t>& c) {
                    return countsOf(l) < c;
                });
            for (auto at = from; at != order.end(); ++at) {
                const std::size_t y = *at;
                if (areas[y].open() != open || areas[y].boxes > a.boxes + limit) break;
                if (!hasChecked[x] && !hasChecked[y]) continue;
                if (!withinCounts(a, areas[y], limit) || !linesMayMatch(a, areas[y], limit)) {
                    continue;
                }
                if (!drawn) searches[worker].setA(a, limit, CellView::Contents);
                drawn = true;
                ++counts[worker];
                LayoutPair pair{x, y, {}};
                if (searches[worker].closestTo(areas[y], pair.closest)) {
                    found[worker].push_back(pair);
                }
            }
        }
    });
    std::vector<LayoutPair> all;
    for (auto& part : found) all.insert(all.end(), part.begin(), part.end());
    for (const std::uint64_t count : counts) searched += count;
    return all;
}

void findSimilarPairs(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                      std::int32_t limit, unsigned workers) {
    addPlayerElsewherePairs(search, layouts, rule);
    for (const LayoutPair& close :
         closeLayouts(search, layouts, rule, limit, workers, search.layoutPairsSearched)) {
        for (const std::size_t x : layouts.members(close.a)) {
            for (const std::size_t y : layouts.members(close.b)) {
                if (!rule.allowed(std::min(x, y), std::max(x, y))) continue;
                search.pairs.push_back(
                    makePair(search, x, y, close.closest.placement, close.closest.differences));
            }
        }
    }
    std::sort(search.pairs.begin(), search.pairs.end(), [](const NearPair& a, const NearPair& b) {
        return std::make_tuple(a.differences.total(), a.first, a.second) <
               std::make_tuple(b.differences.total(), b.first, b.second);
    });
}

// With --against, keeps the members of a group that have a partner with
// another tag that the rule allows; tags say which members relate (another puzzle on the
// same board, or the reverse side). Counts per tag keep it linear.
template <typename Tag>
std::vector<std::size_t> membersWithPartners(const std::vector<std::size_t>& members,
                                             const std::vector<Tag>& tags, const PairRule& rule,
                                             const NearSearch& search) {
    std::map<Tag, std::size_t> libraryByTag, checkedByTag;
    std::map<std::size_t, std::size_t> checkedByFile;
    std::map<std::pair<std::size_t, Tag>, std::size_t> checkedByFileTag;
    std::size_t library = 0, checked = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (rule.checked(members[i])) {
            const std::size_t file = search.levels[members[i]].file;
            ++checked, ++checkedByTag[tags[i]], ++checkedByFile[file];
            ++checkedByFileTag[{file, tags[i]}];
        } else {
            ++library, ++libraryByTag[tags[i]];
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < members.size(); ++i) {
        bool partner = false;
        if (rule.checked(members[i])) {
            const std::size_t file = search.levels[members[i]].file;
            partner = library - libraryByTag[tags[i]] > 0 ||
                      checkedByFile[file] - checkedByFileTag[{file, tags[i]}] > 0;
        } else {
            partner = checked - checkedByTag[tags[i]] > 0;
        }
        if (partner) kept.push_back(members[i]);
    }
    return kept;
}

// Groups of layouts that share a key: the board, or a layout and its
// reverse. `tag` tells the related members of one group apart.
template <typename Tag>
void addGroup(NearSearch& search, const PairRule& rule, std::vector<std::size_t> members,
              const std::function<Tag(std::size_t)>& tag) {
    std::sort(members.begin(), members.end());
    std::vector<Tag> tags;
    for (const std::size_t m : members) tags.push_back(tag(m));
    // Most boards hold one puzzle: nothing relates its levels.
    if (std::all_of(tags.begin(), tags.end(), [&tags](const Tag& t) { return t == tags[0]; })) {
        return;
    }
    std::vector<std::size_t> kept =
        rule.everyPair() ? members : membersWithPartners(members, tags, rule, search);
    if (kept.size() >= 2) search.groups.push_back(std::move(kept));
}

// Fills a worker's scratch area with a layout's, with its largest line
// counts when asked.
using AreaSource = std::function<void(std::size_t layout, NearArea& area, bool largestLines)>;

// Each layout's key in each view, from scratch areas: boards and reverses
// need no area kept.
std::vector<std::vector<std::string>> layoutKeys(std::size_t count, const AreaSource& areaOf,
                                                 const std::vector<CellView>& views,
                                                 unsigned workers) {
    std::vector<std::vector<std::string>> keys(views.size(), std::vector<std::string>(count));
    std::vector<NearArea> scratch(std::max(1u, workers));
    inParallel(count, workers, [&](unsigned worker, std::size_t l) {
        areaOf(l, scratch[worker], false);
        for (std::size_t v = 0; v < views.size(); ++v) {
            keys[v][l] = areaKey(scratch[worker], views[v]);
        }
    });
    return keys;
}

// Layout indexes in order of their keys, so that equal keys stand together.
std::vector<std::size_t> byKey(const std::vector<std::string>& keys) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&keys](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
    return order;
}

std::vector<std::size_t> levelsOf(const Layouts& layouts, std::span<const std::size_t> of) {
    std::vector<std::size_t> members;
    for (const std::size_t l : of) {
        const std::span<const std::size_t> m = layouts.members(l);
        members.insert(members.end(), m.begin(), m.end());
    }
    return members;
}

void findSameBoards(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                    const AreaSource& areaOf, unsigned workers) {
    const std::vector<std::string> keys =
        std::move(layoutKeys(layouts.starts.size() - 1, areaOf, {CellView::Board}, workers)[0]);
    const std::vector<std::size_t> order = byKey(keys);
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && keys[order[end]] == keys[order[begin]]) ++end;
        addGroup<PuzzleIdentity>(search, rule,
                                 levelsOf(layouts, {order.data() + begin, end - begin}),
                                 [&](std::size_t m) { return layouts.puzzles[m]; });
        begin = end;
    }
}

void findReversed(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                  const AreaSource& areaOf, unsigned workers) {
    std::vector<std::vector<std::string>> keys = layoutKeys(
        layouts.starts.size() - 1, areaOf, {CellView::Contents, CellView::Reversed}, workers);
    const std::vector<std::string>& plain = keys[0];
    const std::vector<std::string>& reversed = keys[1];
    // Layouts with equal contents form one class (normally a single layout):
    // classes are runs of `order`, named by their first position in it.
    const std::vector<std::size_t> order = byKey(plain);
    const auto classOf = [&](const std::string& key) -> std::size_t {
        const auto at = std::lower_bound(
            order.begin(), order.end(), key,
            [&plain](std::size_t l, const std::string& k) { return plain[l] < k; });
        return at != order.end() && plain[*at] == key ? static_cast<std::size_t>(at - order.begin())
                                                      : order.size();
    };
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && plain[order[end]] == plain[order[begin]]) ++end;
        const std::size_t other = classOf(reversed[order[begin]]);
        // A class that is its own reverse relates to nothing new; a pair of
        // classes is met twice and taken once.
        if (other != order.size() && other > begin) {
            std::size_t otherEnd = other + 1;
            while (otherEnd < order.size() && plain[order[otherEnd]] == plain[order[other]]) {
                ++otherEnd;
            }
            std::vector<std::size_t> members =
                levelsOf(layouts, {order.data() + begin, end - begin});
            const std::vector<std::size_t> others =
                levelsOf(layouts, {order.data() + other, otherEnd - other});
            members.insert(members.end(), others.begin(), others.end());
            const std::string& reverseKey = plain[order[other]];
            addGroup<bool>(search, rule, std::move(members), [&](std::size_t m) {
                return plain[search.levels[m].layout] == reverseKey;
            });
        }
        begin = end;
    }
}

}  // namespace

NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                const std::function<void(const std::string&)>& unreadable) {
    NearSearch search;
    search.relation = settings.relation;
    search.files = std::move(files);
    Layouts layouts;

    // As the library audit reads: each level's entry and region, and its
    // canonical cells in one buffer, for the layouts' areas.
    struct ReadLevel {
        const IndexEntry* entry = nullptr;  // kept by `entries`
        std::size_t cells = 0;              // offset into `cells`
    };
    std::vector<ReadLevel> read;
    std::vector<CellCode> cells;
    EntryStore entries;
    readAuditedLevels(
        search.files, settings.workers, unreadable, search.levelsRead, search.invalidLevels,
        [&](PreparedLevel& prepared, std::size_t file) {
            const CanonicalForm& form = prepared.form();
            const Level& level = prepared.level();
            const IndexEntry* entry = entries.add(*prepared.entry(), nullptr);
            read.push_back({entry, cells.size()});
            cells.insert(cells.end(), prepared.cells().begin(), prepared.cells().end());
            layouts.puzzles.push_back({entry, prepared.playerRegion});
            search.levels.push_back({file, level.levelNumber, level.firstLine, level.lastLine,
                                     Symmetry::fromVariantCode(form.variantCode), 0,
                                     canonicalPlayer(form), form.canonicalWidth,
                                     form.canonicalHeight});
        });

    // Layouts: runs of equal size and key, sorted once, puzzle by puzzle.
    layouts.byLayout.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) layouts.byLayout[i] = i;
    std::sort(layouts.byLayout.begin(), layouts.byLayout.end(), [&](std::size_t x, std::size_t y) {
        const std::int32_t order = comparePuzzleIdentities(layouts.puzzles[x], layouts.puzzles[y]);
        return order != 0 ? order < 0 : x < y;
    });
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (i == 0 || compareEntries(*read[layouts.byLayout[i - 1]].entry,
                                     *read[layouts.byLayout[i]].entry) != 0) {
            layouts.starts.push_back(i);
        }
        search.levels[layouts.byLayout[i]].layout = layouts.starts.size() - 1;
    }
    layouts.starts.push_back(read.size());
    const AreaSource areaOf = [&](std::size_t l, NearArea& area, bool largestLines) {
        const ReadLevel& first = read[layouts.byLayout[layouts.starts[l]]];
        const EntryForm& form = first.entry->form;
        fillNearArea(
            form,
            {cells.data() + first.cells, static_cast<std::size_t>(form.canonicalWidth) *
                                             static_cast<std::size_t>(form.canonicalHeight)},
            area, largestLines);
    };
    search.layouts.resize(layouts.starts.size() - 1);
    const PairRule rule(search, settings);
    if (settings.relation == NearRelation::Similar) {
        inParallel(search.layouts.size(), settings.workers,
                   [&](unsigned, std::size_t l) { areaOf(l, search.layouts[l], true); });
        findSimilarPairs(search, layouts, rule, settings.limit, settings.workers);
    } else {
        if (settings.relation == NearRelation::SameBoard) {
            findSameBoards(search, layouts, rule, areaOf, settings.workers);
        } else {
            findReversed(search, layouts, rule, areaOf, settings.workers);
        }
        // Only the groups' layouts are drawn.
        for (const std::vector<std::size_t>& group : search.groups) {
            for (const std::size_t m : group) {
                NearArea& area = search.layouts[search.levels[m].layout];
                if (area.cells.empty()) areaOf(search.levels[m].layout, area, false);
            }
        }
    }
    std::sort(search.groups.begin(), search.groups.end(),
              [](const auto& a, const auto& b) { return a.front() < b.front(); });
    return search;
}

LibraryAudit nearGroupsAudit(const NearSearch& search) {
    LibraryAudit audit;
    audit.files = search.files;
    audit.levelsRead = search.levelsRead;
    audit.invalidLevels = search.invalidLevels;
    for (const std::vector<std::size_t>& group : search.groups) {
        std::vector<AuditMember>& members = audit.groups.emplace_back();
        for (const std::size_t m : group) {
            const NearLevel& level = search.levels[m];
            members.push_back({level.file,
                               level.levelNumber,
                               level.firstLine,
                               level.lastLine,
                               level.canonicalWidth,
                               level.canonicalHeight,
                               {}});
        }
    }
    return audit;
}

std::string describeDifferences(const NearPair& pair) {
    if (pair.playerElsewhere) return "player elsewhere";
    std::string text;
    const auto count = [&text](std::int32_t n, const char* one, const char* many) {
        if (n == 0) return;
        if (!text.empty()) text += ", ";
        appendFormat(text, "%d %s", static_cast<int>(n), n == 1 ? one : many);
    };
    count(pair.differences.walls, "wall", "walls");
    count(pair.differences.boxes, "box", "boxes");
    count(pair.differences.goals, "goal", "goals");
    return text.empty() ? "no cell differs" : text;
}

std::string pairHeading(const NearPair& pair, std::size_t number) {
    std::string text;
    appendFormat(text, "Pair %llu: distance %d (%s), the second %s",
                 static_cast<unsigned long long>(number),
                 static_cast<int>(pair.differences.total()), describeDifferences(pair).c_str(),
                 pair.symmetry.describe().c_str());
    return text;
}

std::string nearPairsSummary(const NearSearch& search) {
    std::string text;
    appendFormat(text, "%llu files, %lld levels read (%lld invalid), %llu pairs",
                 static_cast<unsigned long long>(search.files.size()),
                 static_cast<long long>(search.levelsRead),
                 static_cast<long long>(search.invalidLevels),
                 static_cast<unsigned long long>(search.pairs.size()));
    return text;
}

std::string formatNearPairs(const NearSearch& search) {
    std::string text;
    std::size_t number = 0;
    for (const NearPair& pair : search.pairs) {
        text += pairHeading(pair, ++number);
        text += "\n";
        for (const std::size_t m : {pair.first, pair.second}) {
            const NearLevel& level = search.levels[m];
            appendFormat(
                text, "  %s level %lld (lines %lld - %lld)\n", search.files[level.file].c_str(),
                static_cast<long long>(level.levelNumber), static_cast<long long>(level.firstLine),
                static_cast<long long>(level.lastLine));
        }
        text += "\n";
    }
    text += nearPairsSummary(search);
    text += "\n";
    return text;
}

}  // namespace krovane
