// --similar: pairs of puzzles whose areas differ in at most N cells (and at
// most a third of the smaller area) at their closest placement. Layouts are
// compared, never levels: a pair of layouts within the bound relates every
// puzzle of one to every puzzle of the other, and the puzzles of one layout
// are related to each other as "player elsewhere".
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <tuple>

#include "audit/near_parts.h"
#include "driver/in_parallel.h"

namespace krovane::near {

namespace {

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

Placement inversePlacement(const Placement& placement) {
    const Symmetry inverse = placement.symmetry.inverse();
    const AxialPoint back = inverse.apply(placement.offset);
    return {inverse, {-back.q, -back.r}};
}

// The record of puzzles x and y, the one with the earlier first level first;
// `yOntoX` lays y's layout over x's.
PuzzlePair makePair(const NearSearch& search, std::uint32_t x, std::uint32_t y,
                    const Placement& yOntoX, const CellDifferences& differences) {
    const bool inOrder =
        search.members[search.puzzles[x].first] < search.members[search.puzzles[y].first];
    const Placement placement = inOrder ? yOntoX : inversePlacement(yOntoX);
    PuzzlePair pair;
    pair.first = inOrder ? x : y;
    pair.second = inOrder ? y : x;
    pair.offsetQ = placement.offset.q;
    pair.offsetR = placement.offset.r;
    pair.walls = static_cast<std::uint8_t>(differences.walls);
    pair.boxes = static_cast<std::uint8_t>(differences.boxes);
    pair.goals = static_cast<std::uint8_t>(differences.goals);
    pair.symmetry = placement.symmetry.index();
    return pair;
}

// Puzzles of one layout whose players stand in different regions.
void addPlayerElsewherePairs(NearSearch& search, const Layouts& layouts, const PairRule& rule) {
    for (std::size_t layout = 0; layout < layouts.count(); ++layout) {
        for (std::uint32_t x = layouts.begin(layout); x < layouts.end(layout); ++x) {
            for (std::uint32_t y = x + 1; y < layouts.end(layout); ++y) {
                if (!rule.allowedPuzzles(x, y)) continue;
                PuzzlePair pair = makePair(search, x, y, {}, {});
                pair.playerElsewhere = true;
                search.pairs.push_back(pair);
            }
        }
    }
}

// Every pair of different layouts within the bound. Layouts are taken in
// order of their open cells and then boxes, so each meets only those with
// at most `limit` more open cells (a third of its own, if fewer) and a
// number of boxes within it; goals, widths and line counts prune further
// before any placement is tried.
std::vector<LayoutPair> closeLayouts(NearSearch& search, const Layouts& layouts,
                                     const PairRule& rule, const NearSettings& settings) {
    const std::vector<NearArea>& areas = search.layouts;
    const auto countsOf = [&areas](std::size_t l) {
        return std::make_pair(areas[l].open(), areas[l].boxes);
    };
    std::vector<std::size_t> order(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return countsOf(x) < countsOf(y); });
    std::vector<bool> hasChecked(areas.size(), true);
    if (!rule.everyPair()) {
        for (std::size_t l = 0; l < areas.size(); ++l) {
            const std::span<const std::size_t> levels{
                search.members.data() + search.puzzles[layouts.begin(l)].first,
                search.puzzles[layouts.end(l) - 1].first +
                    search.puzzles[layouts.end(l) - 1].count -
                    search.puzzles[layouts.begin(l)].first};
            hasChecked[l] = rule.layoutHasChecked(levels);
        }
    }
    const unsigned threads = std::max(1u, settings.workers);
    std::vector<std::vector<LayoutPair>> found(threads);
    std::vector<PlacementSearch> searches(threads);
    std::vector<std::uint64_t> counts(threads, 0);
    std::atomic<std::uint64_t> done{0}, relations{0};
    const auto tick = [&] {
        if (settings.progress) settings.progress(done.load(), order.size(), relations.load());
    };
    inParallel(
        order.size(), settings.workers,
        [&](unsigned worker, std::size_t p) {
            const std::size_t x = order[p];
            const NearArea& a = areas[x];
            // x has the fewest open cells of any pair it meets.
            const std::int32_t limit = std::min(settings.limit, a.open() / 3);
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
                        relations.fetch_add(1, std::memory_order_relaxed);
                    }
                }
            }
            done.fetch_add(1, std::memory_order_relaxed);
        },
        tick);
    tick();
    std::vector<LayoutPair> all;
    for (auto& part : found) all.insert(all.end(), part.begin(), part.end());
    for (const std::uint64_t count : counts) search.layoutPairsSearched += count;
    return all;
}

}  // namespace

void findSimilarPairs(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                      const NearSettings& settings) {
    addPlayerElsewherePairs(search, layouts, rule);
    for (const LayoutPair& close : closeLayouts(search, layouts, rule, settings)) {
        for (std::uint32_t x = layouts.begin(close.a); x < layouts.end(close.a); ++x) {
            for (std::uint32_t y = layouts.begin(close.b); y < layouts.end(close.b); ++y) {
                if (!rule.allowedPuzzles(x, y)) continue;
                search.pairs.push_back(
                    makePair(search, x, y, close.closest.placement, close.closest.differences));
            }
        }
    }
    const auto firstLevel = [&search](std::uint32_t puzzle) {
        return search.members[search.puzzles[puzzle].first];
    };
    std::sort(search.pairs.begin(), search.pairs.end(),
              [&](const PuzzlePair& a, const PuzzlePair& b) {
                  return std::make_tuple(a.distance(), firstLevel(a.first), firstLevel(a.second)) <
                         std::make_tuple(b.distance(), firstLevel(b.first), firstLevel(b.second));
              });
}

}  // namespace krovane::near
