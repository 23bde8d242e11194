#include "audit/near_duplicates.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "collection/text.h"
#include "driver/level_pipeline.h"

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

// What the search keeps of each level besides NearLevel: the region that
// tells the same puzzle apart within a layout.
struct Layouts {
    std::vector<std::vector<std::size_t>> members;  // level indexes, walk order
    std::vector<std::int32_t> regions;              // per level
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
    for (const std::vector<std::size_t>& members : layouts.members) {
        const std::int32_t region = layouts.regions[members.front()];
        const bool oneRegion = std::all_of(members.begin(), members.end(), [&](std::size_t m) {
            return layouts.regions[m] == region;
        });
        if (oneRegion) continue;
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                const std::size_t x = members[i], y = members[j];
                if (layouts.regions[x] == layouts.regions[y] || !rule.allowed(x, y)) continue;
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
// order of their open cells, so each meets only those with at most `limit`
// more; the other counts and widths prune before any placement is tried.
std::vector<LayoutPair> closeLayouts(const NearSearch& search, const Layouts& layouts,
                                     const PairRule& rule, std::int32_t limit, unsigned workers,
                                     std::uint64_t& searched) {
    const std::vector<NearArea>& areas = search.layouts;
    std::vector<std::size_t> order(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&areas](std::size_t x, std::size_t y) {
        return areas[x].open() < areas[y].open();
    });
    // Whether a layout has a checked level, when only pairs with one count.
    std::vector<bool> hasChecked(areas.size(), true);
    if (!rule.everyPair()) {
        for (std::size_t l = 0; l < areas.size(); ++l) {
            const auto& members = layouts.members[l];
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
        for (std::size_t n = p + 1;
             n < order.size() && areas[order[n]].open() - areas[x].open() <= limit; ++n) {
            const std::size_t y = order[n];
            if (!hasChecked[x] && !hasChecked[y]) continue;
            if (!withinCounts(areas[x], areas[y], limit)) continue;
            LayoutPair pair{std::min(x, y), std::max(x, y), {}};
            ++counts[worker];
            if (searches[worker].closest(areas[pair.a], areas[pair.b], limit, CellView::Contents,
                                         pair.closest)) {
                found[worker].push_back(pair);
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
        for (const std::size_t x : layouts.members[close.a]) {
            for (const std::size_t y : layouts.members[close.b]) {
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

// Keeps the members of a group that have a partner with another tag that
// the rule allows; tags say which members relate (another puzzle on the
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
        if (rule.everyPair()) {
            partner = checkedByTag[tags[i]] != checked;
        } else if (rule.checked(members[i])) {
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
    std::vector<std::size_t> kept = membersWithPartners(members, tags, rule, search);
    if (kept.size() >= 2) search.groups.push_back(std::move(kept));
}

std::vector<std::string> layoutKeys(const NearSearch& search, CellView view, unsigned workers) {
    std::vector<std::string> keys(search.layouts.size());
    inParallel(keys.size(), workers,
               [&](unsigned, std::size_t l) { keys[l] = areaKey(search.layouts[l], view); });
    return keys;
}

void findSameBoards(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                    unsigned workers) {
    std::unordered_map<std::string, std::vector<std::size_t>> boards;
    std::vector<std::string> keys = layoutKeys(search, CellView::Board, workers);
    std::vector<std::vector<std::size_t>*> order;  // boards in order of first layout
    for (std::size_t l = 0; l < keys.size(); ++l) {
        auto [at, fresh] = boards.try_emplace(std::move(keys[l]));
        if (fresh) order.push_back(&at->second);
        at->second.push_back(l);
    }
    for (const std::vector<std::size_t>* board : order) {
        std::vector<std::size_t> members;
        for (const std::size_t l : *board) {
            members.insert(members.end(), layouts.members[l].begin(), layouts.members[l].end());
        }
        // Levels of one puzzle share a layout and a region.
        addGroup<std::pair<std::size_t, std::int32_t>>(
            search, rule, std::move(members), [&](std::size_t m) {
                return std::make_pair(search.levels[m].layout, layouts.regions[m]);
            });
    }
}

void findReversed(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                  unsigned workers) {
    std::vector<std::string> plain = layoutKeys(search, CellView::Contents, workers);
    std::vector<std::string> reversed = layoutKeys(search, CellView::Reversed, workers);
    // Layouts with equal contents form one class (normally a single layout).
    std::unordered_map<std::string, std::size_t> classOf;
    std::vector<std::vector<std::size_t>> classes;
    for (std::size_t l = 0; l < plain.size(); ++l) {
        auto [at, fresh] = classOf.try_emplace(plain[l], classes.size());
        if (fresh) classes.emplace_back();
        classes[at->second].push_back(l);
    }
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const auto other = classOf.find(reversed[classes[c].front()]);
        // A class that is its own reverse relates to nothing new.
        if (other == classOf.end() || other->second <= c) continue;
        std::vector<std::size_t> members;
        for (const std::size_t k : {c, other->second}) {
            for (const std::size_t l : classes[k]) {
                members.insert(members.end(), layouts.members[l].begin(), layouts.members[l].end());
            }
        }
        const std::size_t reverseClass = other->second;
        addGroup<bool>(search, rule, std::move(members), [&](std::size_t m) {
            return classOf.at(plain[search.levels[m].layout]) == reverseClass;
        });
    }
}

}  // namespace

NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                const std::function<void(const std::string&)>& unreadable) {
    NearSearch search;
    search.relation = settings.relation;
    search.files = std::move(files);
    Layouts layouts;
    std::unordered_map<std::string, std::size_t> layoutOf;
    std::string key;
    LevelPipeline pipeline(search.files, prepareAuditLevel,
                           search.files.empty() ? 0 : settings.workers);
    for (std::size_t f = 0; f < search.files.size();) {
        Batch batch = pipeline.take();
        if (batch.unreadable && unreadable) unreadable(search.files[batch.file]);
        for (PreparedLevel& prepared : batch.levels) {
            ++search.levelsRead;
            if (!prepared.hasForm()) {
                ++search.invalidLevels;
                continue;
            }
            const CanonicalForm& form = prepared.form();
            key.assign(reinterpret_cast<const char*>(&form.canonicalWidth), sizeof(std::int32_t));
            key.append(reinterpret_cast<const char*>(&form.canonicalHeight), sizeof(std::int32_t));
            key.append(reinterpret_cast<const char*>(form.keyBytes.get()),
                       static_cast<std::size_t>(form.keyLength));
            const auto [at, fresh] = layoutOf.try_emplace(key, search.layouts.size());
            if (fresh) {
                search.layouts.push_back(nearArea(form, prepared.cells()));
                layouts.members.emplace_back();
            }
            const Level& level = prepared.level();
            layouts.members[at->second].push_back(search.levels.size());
            layouts.regions.push_back(prepared.playerRegion);
            search.levels.push_back({batch.file, level.levelNumber, level.firstLine, level.lastLine,
                                     Symmetry::fromVariantCode(form.variantCode), at->second,
                                     canonicalPlayer(form), form.canonicalWidth,
                                     form.canonicalHeight});
        }
        if (batch.lastOfFile) ++f;
    }

    const PairRule rule(search, settings);
    switch (settings.relation) {
        case NearRelation::Similar:
            findSimilarPairs(search, layouts, rule, settings.limit, settings.workers);
            break;
        case NearRelation::SameBoard:
            findSameBoards(search, layouts, rule, settings.workers);
            break;
        case NearRelation::Reversed:
            findReversed(search, layouts, rule, settings.workers);
            break;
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
        appendFormat(text, "Pair %llu: distance %d (%s), the second %s\n",
                     static_cast<unsigned long long>(++number),
                     static_cast<int>(pair.differences.total()), describeDifferences(pair).c_str(),
                     pair.symmetry.describe().c_str());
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
