// --similar: pairs of puzzles whose areas differ in at most N cells (and at
// most a third of the smaller area) at their closest placement. Layouts are
// compared, never levels: a pair of layouts within the bound relates every
// puzzle of one to every puzzle of the other, and the puzzles of one layout
// are related to each other as "player elsewhere". Layouts on one board are
// compared by their boxes and goals alone, a merge of two short lists.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "near/area_key.h"
#include "near/contents.h"
#include "near/line_bounds.h"
#include "near/lines.h"
#include "near/parts.h"
#include "near/placement_search.h"
#include "support/hashing.h"
#include "support/in_parallel.h"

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

// The symmetries that pair only axes whose lines meet, for each way the
// three axes of one area meet those of another (bit 3i + j: axis i of the
// first meets axis j of the second).
constexpr std::array<std::uint16_t, 512> SYMMETRIES_BY_MEETINGS = [] {
    std::array<std::uint16_t, 512> left{};
    for (unsigned meet = 0; meet < left.size(); ++meet) {
        for (std::size_t k = 0; k < canonical::ALL_AXIS_IMAGES.size(); ++k) {
            bool all = true;
            for (std::size_t i = 0; i < 3; ++i) {
                const auto j = static_cast<unsigned>(canonical::ALL_AXIS_IMAGES[k][i].from);
                all = all && (meet >> (3 * i + j) & 1u) != 0;
            }
            if (all) left[meet] = static_cast<std::uint16_t>(left[meet] | 1u << k);
        }
    }
    return left;
}();

// How many layouts ahead the band's line counts are fetched.
constexpr std::size_t BAND_AHEAD = 4;

// Takes every pair found and keeps the closest `keep` of them, in report
// order: a heap while more come, so that memory follows `keep`, not what
// a library holds.
class PairCollector {
  public:
    PairCollector(NearSearch& search, std::size_t keep)
        : search_(search), keep_(keep), order_{&search} {}

    void add(const PuzzlePair& pair) {
        ++search_.pairsFound;
        if (keep_ == 0) return;
        std::vector<PuzzlePair>& kept = search_.pairs;
        if (kept.size() < keep_) {
            kept.push_back(pair);
            if (keep_ != SIZE_MAX) std::push_heap(kept.begin(), kept.end(), order_);
            return;
        }
        if (!order_(pair, kept.front())) return;
        std::pop_heap(kept.begin(), kept.end(), order_);
        kept.back() = pair;
        std::push_heap(kept.begin(), kept.end(), order_);
    }

    void finish() { std::sort(search_.pairs.begin(), search_.pairs.end(), order_); }

  private:
    // By distance, then by walk order of the first and second puzzle.
    struct Order {
        const NearSearch* search;
        bool operator()(const PuzzlePair& a, const PuzzlePair& b) const {
            return std::make_tuple(a.distance(), search->firstMemberOf(a.first),
                                   search->firstMemberOf(a.second)) <
                   std::make_tuple(b.distance(), search->firstMemberOf(b.first),
                                   search->firstMemberOf(b.second));
        }
    };

    NearSearch& search_;
    std::size_t keep_;
    Order order_;
};

// The record of puzzles x and y, the one with the earlier first level first;
// `yOntoX` lays y's layout over x's.
PuzzlePair makePair(const NearSearch& search, std::uint32_t x, std::uint32_t y,
                    const AreaPlacement& yOntoX, const CellDifferences& differences) {
    const bool inOrder = search.firstMemberOf(x) < search.firstMemberOf(y);
    const AreaPlacement placement = inOrder ? yOntoX : inversePlacement(yOntoX);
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
void addPlayerElsewherePairs(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                             PairCollector& pairs) {
    for (std::size_t layout = 0; layout < layouts.count(); ++layout) {
        for (std::uint32_t x = layouts.begin(layout); x < layouts.end(layout); ++x) {
            for (std::uint32_t y = x + 1; y < layouts.end(layout); ++y) {
                if (!rule.allowedPuzzles(x, y)) continue;
                PuzzlePair pair = makePair(search, x, y, {}, {});
                pair.playerElsewhere = true;
                pairs.add(pair);
            }
        }
    }
}

// Every pair of different layouts within the bound. Layouts are taken in
// order of their open cells and then boxes, so each meets only those with
// at most `limit` more open cells (a third of its own, if fewer) and a
// number of boxes within it; goals, widths and line counts prune further
// before any placement is tried. The areas are laid out in that order for
// the search, so that the thousands each one meets are read in turn.
std::vector<LayoutPair> closeLayouts(NearSearch& search, const Layouts& layouts,
                                     const PairRule& rule, const NearSettings& settings,
                                     const std::vector<std::int32_t>& boardGroup) {
    std::vector<NearArea>& areas = search.layouts;
    std::vector<std::size_t> order(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&areas](std::size_t x, std::size_t y) {
        return std::make_pair(areas[x].open(), areas[x].boxes) <
               std::make_pair(areas[y].open(), areas[y].boxes);
    });
    // What the scan asks of a layout beyond its area, by place in that order.
    std::vector<bool> hasChecked(areas.size(), true);
    std::vector<std::int32_t> groupAt(areas.size());
    for (std::size_t p = 0; p < order.size(); ++p) {
        const std::size_t l = order[p];
        groupAt[p] = boardGroup[l];
        if (rule.everyPair()) continue;
        const std::span<const std::size_t> levels{
            search.members.data() + search.puzzles[layouts.begin(l)].first,
            search.puzzles[layouts.end(l) - 1].first + search.puzzles[layouts.end(l) - 1].count -
                search.puzzles[layouts.begin(l)].first};
        hasChecked[p] = rule.layoutHasChecked(levels);
    }
    permute(areas, order, false);
    // What each worker writes as it goes, a cache line apart from the next
    // worker's: written side by side, every write would take the line from
    // the other core.
    struct alignas(64) Worker {
        PlacementSearch search;
        ContentBound bound;
        std::vector<LayoutPair> found;
        std::vector<std::uint32_t> met;  // the x that last met each y
        std::array<std::vector<std::span<const std::uint64_t>>, 3> later;
        std::uint64_t searched = 0, metByLines = 0, tokensApart = 0, axesApart = 0;
        std::uint64_t symmetriesApart = 0;
        std::uint64_t withoutLines = 0, contentsApart = 0;
    };
    std::vector<Worker> workers(std::max(1u, settings.workers));
    std::atomic<std::uint64_t> done{0}, relations{0};
    const auto tick = [&] {
        if (settings.progress) settings.progress(done.load(), order.size(), relations.load());
    };
    // For small bounds the layouts that share a rare line are far fewer
    // than those in the band; the index says whether it pays.
    LineIndex lines(
        areas,
        [&settings](const NearArea& area) { return relativeLimit(settings.limit, area.open()); },
        settings.workers);
    const bool byLines = lines.selective();
    // Where the lines do not pick the candidates, nearly every pair of the
    // band is ruled out by what its lines hold; the counts are only made
    // then, as they cost more memory than the line index saves.
    std::optional<LineContents> contents;
    if (!byLines) contents.emplace(areas, settings.limit);
    // The layout after the last with at most `open` open cells.
    const auto pastOpen = [&areas](std::size_t from, std::int32_t open) {
        return static_cast<std::size_t>(
            std::upper_bound(areas.begin() + static_cast<std::ptrdiff_t>(from), areas.end(), open,
                             [](std::int32_t o, const NearArea& l) { return o < l.open(); }) -
            areas.begin());
    };
    const auto meet = [&](unsigned worker, std::size_t x, std::size_t end) {
        const NearArea& a = areas[x];
        // x has the fewest open cells of any pair it meets.
        const std::int32_t limit = relativeLimit(settings.limit, a.open());
        bool drawn = false, bounded = false;
        Worker& w = workers[worker];
        // A pair whose token maps were compared already, searched under
        // `symmetries` if the cheap bounds leave it.
        const auto consider = [&](std::size_t y, const std::uint16_t byAxes) {
            const NearArea& b = areas[y];
            if (!hasChecked[x] && !hasChecked[y]) return;
            if (groupAt[x] >= 0 && groupAt[x] == groupAt[y]) return;
            if (!withinCounts(a, b, limit)) return;
            // The largest line counts, then what the lines hold, leave some
            // symmetries or rule the pair out.
            std::uint16_t symmetries = byAxes & symmetriesByLines(a, b, limit);
            if (symmetries == 0) return;
            if (contents) {
                if (!bounded) w.bound.setA(*contents, x, a, limit);
                bounded = true;
                symmetries = w.bound.symmetriesLeft(y, b, symmetries);
                if (symmetries == 0) {
                    ++w.contentsApart;
                    return;
                }
            }
            if (!drawn) w.search.setA(a, limit, CellView::Contents);
            drawn = true;
            ++w.searched;
            w.symmetriesApart += static_cast<std::uint64_t>(
                canonical::ALL_SYMMETRIES.size() - static_cast<std::size_t>(std::popcount(byAxes)));
            LayoutPair pair{order[x], order[y], {}};
            if (w.search.closestTo(b, pair.closest, symmetries)) {
                w.found.push_back(pair);
                relations.fetch_add(1, std::memory_order_relaxed);
            }
        };
        // A pair met through the band, under every symmetry.
        const auto considerInBand = [&](std::size_t y) {
            // The band is read in order, but each layout's line counts lie
            // elsewhere on the heap: ask for those a few layouts on early.
            if (y + BAND_AHEAD < areas.size()) {
                const std::int16_t* counts = areas[y + BAND_AHEAD].lineCounts.data();
                __builtin_prefetch(counts);
                __builtin_prefetch(counts + 32);  // the next 64 bytes
            }
            if (!lines.tokensMayMatch(x, y, limit)) {
                ++w.tokensApart;
                return;
            }
            consider(y, canonical::ALL_TWELVE);
        };
        // The axes along which x has more lines than `limit` cells can
        // spoil: under a symmetry that lays a partner within the limit,
        // the first of them meet those of the partner's axis laid on it.
        // One is looked up; the symmetries left are those whose pairings
        // of the axes all meet (any pairing, for an axis with too few).
        constexpr std::size_t NO_AXIS = 3;
        std::size_t lookUp = NO_AXIS;
        std::uint64_t maps[3] = {};
        unsigned anyPairing = 0;  // the meetings of axes with too few lines
        if (byLines) {
            std::size_t fewest = SIZE_MAX;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                const AxisLines& axisLines = a.lines[axis];
                if (axisLines.least < 1 || axisLines.length <= limit) {
                    anyPairing |= 7u << (3 * axis);
                    continue;
                }
                maps[axis] = lines.keptMap(x, axis);
                // The later layouts that kept each of the axis' tokens.
                std::vector<std::span<const std::uint64_t>>& later = w.later[axis];
                later.clear();
                std::size_t sharers = 0;
                for (const std::uint32_t token : lines.keptOf(x, axis)) {
                    const std::span<const std::uint64_t> sharing = lines.sharing(token);
                    const auto from = std::upper_bound(sharing.begin(), sharing.end(),
                                                       std::uint64_t{token} << 32 | x);
                    later.push_back(
                        sharing.subspan(static_cast<std::size_t>(from - sharing.begin())));
                    sharers += later.back().size();
                }
                if (sharers < fewest) {
                    fewest = sharers;
                    lookUp = axis;
                }
            }
        }
        const auto symmetriesLeft = [&](std::size_t y) {
            const std::uint64_t mapsY[3] = {lines.keptMap(y, 0), lines.keptMap(y, 1),
                                            lines.keptMap(y, 2)};
            unsigned meet = anyPairing;
            for (std::size_t i = 0; i < 3; ++i) {
                for (std::size_t j = 0; j < 3; ++j) {
                    meet |= ((maps[i] & mapsY[j]) != 0 ? 1u : 0u) << (3 * i + j);
                }
            }
            return SYMMETRIES_BY_MEETINGS[meet];
        };
        if (lookUp != NO_AXIS) {
            // Later layouts that kept one of those lines, before `end` (up
            // to `limit` more open cells) and with boxes within it, each once.
            std::vector<std::uint32_t>& met = w.met;
            if (met.empty()) met.assign(areas.size(), UINT32_MAX);
            for (const std::span<const std::uint64_t> sharing : w.later[lookUp]) {
                for (const std::uint64_t posting : sharing) {
                    const std::uint32_t y = LineIndex::areaOf(posting);
                    if (y >= end) break;
                    if (met[y] == x) continue;
                    met[y] = static_cast<std::uint32_t>(x);
                    ++w.metByLines;
                    // The tokens' bits lie closer together than the areas.
                    if (!lines.tokensMayMatch(x, y, limit)) {
                        ++w.tokensApart;
                        continue;
                    }
                    const std::uint16_t symmetries = symmetriesLeft(y);
                    if (symmetries == 0) {
                        ++w.axesApart;
                        continue;
                    }
                    if (std::abs(areas[y].boxes - a.boxes) > limit) continue;
                    consider(y, symmetries);
                }
            }
        } else if (byLines) {
            // Too few lines to be sure of sharing one: every later layout
            // of the window.
            ++w.withoutLines;
            for (std::size_t y = x + 1; y < end; ++y) considerInBand(y);
        } else {
            // Each number of open cells from x's to `limit` more, the boxes
            // within the limit; pairs of equal counts are met once, from
            // the earlier of the two.
            for (std::int32_t open = a.open(); open <= a.open() + limit; ++open) {
                std::size_t y = static_cast<std::size_t>(
                    std::lower_bound(
                        areas.begin() + static_cast<std::ptrdiff_t>(x + 1), areas.end(),
                        std::make_pair(open, a.boxes - limit),
                        [](const NearArea& l, const std::pair<std::int32_t, std::int32_t>& c) {
                            return std::make_pair(l.open(), l.boxes) < c;
                        }) -
                    areas.begin());
                for (; y < areas.size(); ++y) {
                    if (areas[y].open() != open || areas[y].boxes > a.boxes + limit) break;
                    considerInBand(y);
                }
            }
        }
        done.fetch_add(1, std::memory_order_relaxed);
    };
    if (!byLines) {
        support::inParallel(
            order.size(), settings.workers,
            [&](unsigned worker, std::size_t x) { meet(worker, x, areas.size()); }, tick);
    } else {
        // Layouts of one number of open cells at a time, with the lines of
        // only those they can meet looked up: the lists held are a few of
        // the library's.
        for (std::size_t first = 0; first < areas.size();) {
            const std::int32_t open = areas[first].open();
            const std::size_t last = pastOpen(first, open);
            const std::size_t end = pastOpen(last, open + relativeLimit(settings.limit, open));
            lines.window(first, end);
            support::inParallel(
                last - first, settings.workers,
                [&](unsigned worker, std::size_t i) { meet(worker, first + i, end); }, tick);
            first = last;
        }
    }
    tick();
    permute(areas, order, true);
    std::vector<LayoutPair> all;
    for (const Worker& w : workers) {
        all.insert(all.end(), w.found.begin(), w.found.end());
        search.layoutPairsSearched += w.searched;
        search.layoutsMetByLines += w.metByLines;
        search.layoutsApartByTokens += w.tokensApart;
        search.layoutsApartByAxes += w.axesApart;
        search.symmetriesApartByAxes += w.symmetriesApart;
        search.layoutsWithoutLines += w.withoutLines;
        search.layoutsApartByContents += w.contentsApart;
    }
    return all;
}

// The most placements of a board near itself that the merge tries; a board
// that comes near itself in more ways (a tiny one, at a large N) is left to
// the placement search.
constexpr std::size_t MOST_NEAR_PLACEMENTS = 48;

// Groups of at least two layouts on one board, for the board's merge, each
// with the placements that bring its board within the bound of itself. -1
// for a layout left to the placement search.
struct BoardGroup {
    std::vector<std::size_t> layouts;
    std::vector<ClosestPlacement> near;  // the board over itself, walls apart
};

std::vector<std::int32_t> boardGroups(const NearSearch& search, const NearSettings& settings,
                                      std::vector<BoardGroup>& groups) {
    const std::vector<NearArea>& areas = search.layouts;
    // Boards by a hash of their key, so that a library of huge boards holds
    // eight bytes a layout; layouts of one hash are then told apart by
    // laying one board onto the other.
    std::vector<std::uint64_t> keys(areas.size());
    support::inParallel(areas.size(), settings.workers, [&](unsigned, std::size_t l) {
        const std::string key = areaKey(areas[l], CellView::Board);
        keys[l] =
            support::hashBytes(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    });
    std::vector<std::size_t> order(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&keys](std::size_t x, std::size_t y) {
        return keys[x] != keys[y] ? keys[x] < keys[y] : x < y;
    });
    std::vector<std::int32_t> groupOf(areas.size(), -1);
    PlacementSearch placements;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && keys[order[end]] == keys[order[begin]]) ++end;
        // A hash shared by different boards (never seen, but possible) is
        // left to the placement search.
        const NearArea& board = areas[order[begin]];
        bool oneBoard = true;
        for (std::size_t i = begin + 1; i < end && oneBoard; ++i) {
            oneBoard = !boardPlacements(board, areas[order[i]], true).empty();
        }
        if (end - begin >= 2 && oneBoard) {
            const std::int32_t limit = relativeLimit(settings.limit, board.open());
            std::vector<ClosestPlacement> near =
                placements.within(board, board, limit, CellView::Board);
            if (near.size() <= MOST_NEAR_PLACEMENTS) {
                for (std::size_t i = begin; i < end; ++i) {
                    groupOf[order[i]] = static_cast<std::int32_t>(groups.size());
                }
                groups.push_back({{order.begin() + static_cast<std::ptrdiff_t>(begin),
                                   order.begin() + static_cast<std::ptrdiff_t>(end)},
                                  std::move(near)});
            }
        }
        begin = end;
    }
    return groupOf;
}

// A layout's boxes and goals on its board: (the board cell's place in the
// first layout's cells, contents), by place.
using Contents = std::vector<std::pair<std::int32_t, collection::CellCode>>;

// The differing cells of two lists of contents, counted as compareAt counts
// them (a box in one only, else a goal in one only); stops past `limit`.
CellDifferences contentsApart(const Contents& a, const Contents& b, std::int32_t limit) {
    CellDifferences d;
    const auto count = [&d](collection::CellCode x, collection::CellCode y) {
        if (x == y) return;
        ((x ^ y) & collection::BOX_BIT) != 0 ? ++d.boxes : ++d.goals;
    };
    std::size_t i = 0, j = 0;
    while ((i < a.size() || j < b.size()) && d.total() <= limit) {
        if (j == b.size() || (i < a.size() && a[i].first < b[j].first)) {
            count(a[i++].second, 0);
        } else if (i == a.size() || b[j].first < a[i].first) {
            count(0, b[j++].second);
        } else {
            count(a[i++].second, b[j++].second);
        }
    }
    return d;
}

// Every pair of layouts of one board within the bound. The closest
// placement of two of them lays board over board in one of the ways the
// board comes near itself, so their distance is the least, over those ways,
// of the walls apart and the contents apart where the boards overlap: a
// merge of two short lists for each way.
void mergeBoard(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                const NearSettings& settings, const BoardGroup& group, PairCollector& pairs) {
    const std::vector<NearArea>& areas = search.layouts;
    const std::vector<std::size_t>& members = group.layouts;
    const NearArea& board = areas[members.front()];
    const std::int32_t limit = relativeLimit(settings.limit, board.open());
    const auto slotOf = [&board](canonical::AxialPoint p) { return indexOfCell(board, p); };
    const std::size_t ways = group.near.size();
    // Which board cells each way covers: the others count as walls already.
    std::vector<std::vector<bool>> covered(ways, std::vector<bool>(board.cells.size(), false));
    for (std::size_t h = 0; h < ways; ++h) {
        for (const AreaCell& cell : board.cells) {
            const std::int32_t to = slotOf(group.near[h].placement.apply(cell.at()));
            if (to >= 0) covered[h][static_cast<std::size_t>(to)] = true;
        }
    }
    // Each layout's place on the first one's board; its contents there as
    // the first of a pair (the cells each way covers) and as the second
    // (laid by each way).
    std::vector<AreaPlacement> onto(members.size());
    std::vector<std::vector<Contents>> asFirst(members.size(), std::vector<Contents>(ways));
    std::vector<std::vector<Contents>> asSecond(members.size(), std::vector<Contents>(ways));
    for (std::size_t m = 0; m < members.size(); ++m) {
        const NearArea& area = areas[members[m]];
        onto[m] = boardPlacements(board, area, true).front();
        for (std::size_t h = 0; h < ways; ++h) {
            const AreaPlacement laid = composePlacements(group.near[h].placement, onto[m]);
            for (const AreaCell& cell : area.cells) {
                if (cell.contents() == 0) continue;
                const std::int32_t at = slotOf(onto[m].apply(cell.at()));
                if (covered[h][static_cast<std::size_t>(at)]) {
                    asFirst[m][h].emplace_back(at, cell.contents());
                }
                const std::int32_t to = slotOf(laid.apply(cell.at()));
                if (to >= 0) asSecond[m][h].emplace_back(to, cell.contents());
            }
            std::sort(asFirst[m][h].begin(), asFirst[m][h].end());
            std::sort(asSecond[m][h].begin(), asSecond[m][h].end());
        }
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        for (std::size_t j = i + 1; j < members.size(); ++j) {
            ++search.boardPairsMerged;
            CellDifferences best{limit + 1, 0, 0};
            std::size_t bestWay = ways;
            for (std::size_t h = 0; h < ways; ++h) {
                const std::int32_t walls = group.near[h].differences.walls;
                // Strictly closer than the best so far, as the placement
                // search keeps its first best.
                const std::int32_t room = std::min(limit, best.total() - 1) - walls;
                if (room < 0) continue;
                CellDifferences d = contentsApart(asFirst[i][h], asSecond[j][h], room);
                if (d.total() > room) continue;
                d.walls = walls;
                best = d;
                bestWay = h;
            }
            if (bestWay == ways) continue;
            // j's layout onto the board, the board over itself, back to i's.
            const AreaPlacement jOntoI =
                composePlacements(inversePlacement(onto[i]),
                                  composePlacements(group.near[bestWay].placement, onto[j]));
            const std::size_t a = members[i], b = members[j];
            for (std::uint32_t x = layouts.begin(a); x < layouts.end(a); ++x) {
                for (std::uint32_t y = layouts.begin(b); y < layouts.end(b); ++y) {
                    if (rule.allowedPuzzles(x, y)) pairs.add(makePair(search, x, y, jOntoI, best));
                }
            }
        }
    }
}

}  // namespace

void findSimilarPairs(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                      const NearSettings& settings) {
    PairCollector pairs(search, settings.keep);
    addPlayerElsewherePairs(search, layouts, rule, pairs);
    std::vector<BoardGroup> boards;
    const std::vector<std::int32_t> boardGroup = boardGroups(search, settings, boards);
    for (const BoardGroup& board : boards)
        mergeBoard(search, layouts, rule, settings, board, pairs);
    for (const LayoutPair& close : closeLayouts(search, layouts, rule, settings, boardGroup)) {
        for (std::uint32_t x = layouts.begin(close.a); x < layouts.end(close.a); ++x) {
            for (std::uint32_t y = layouts.begin(close.b); y < layouts.end(close.b); ++y) {
                if (!rule.allowedPuzzles(x, y)) continue;
                pairs.add(
                    makePair(search, x, y, close.closest.placement, close.closest.differences));
            }
        }
    }
    pairs.finish();
}

}  // namespace krovane::near
