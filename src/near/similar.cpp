// --similar: pairs of puzzles whose areas differ in at most N cells (and at
// most a third of the smaller area) at their closest placement. Layouts are
// compared, never levels: a pair of layouts within the bound relates every
// puzzle of one to every puzzle of the other, and the puzzles of one layout
// are related to each other as "player elsewhere". Layouts on one board are
// compared by their boxes and goals alone, a merge of two short lists; the
// others are met by the scan of layouts (layout_scan.h).
#include <algorithm>
#include <string>
#include <tuple>

#include "near/area_key.h"
#include "near/layout_scan.h"
#include "near/parts.h"
#include "near/placement_search.h"
#include "support/hashing.h"
#include "support/in_parallel.h"

namespace krovane::near {

namespace {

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

// The layouts of one board group laid on the first one's board, for the
// merge: each layout's contents as the first of a pair (the cells each way
// the board lies over itself covers) and as the second (laid by each way).
class BoardMerge {
  public:
    BoardMerge(const std::vector<NearArea>& areas, const BoardGroup& group, std::int32_t limit);

    // The number of ways the board comes near itself.
    std::size_t ways() const { return group_.near.size(); }
    // The way that lays member j's contents closest to member i's within the
    // limit, the first of the closest, with what differs in `best`; ways()
    // when none does.
    std::size_t closestWay(std::size_t i, std::size_t j, CellDifferences& best) const;
    // Member j's layout onto the board, the board over itself by `way`, and
    // back to member i's layout.
    AreaPlacement jOntoI(std::size_t i, std::size_t j, std::size_t way) const;

  private:
    // Which board cells each way covers: the others count as walls already.
    void coverBoard();
    // Member m's place on the board, and its contents there by way.
    void layContents(std::size_t m, const NearArea& area);
    // The board cell at `p`, or -1.
    std::int32_t slotOf(canonical::AxialPoint p) const { return indexOfCell(board_, p); }

    const BoardGroup& group_;
    const NearArea& board_;
    std::int32_t limit_;
    std::vector<std::vector<bool>> covered_;                 // by way, by board cell
    std::vector<AreaPlacement> onto_;                        // by member
    std::vector<std::vector<Contents>> asFirst_, asSecond_;  // by member, by way
};

BoardMerge::BoardMerge(const std::vector<NearArea>& areas, const BoardGroup& group,
                       std::int32_t limit)
    : group_(group),
      board_(areas[group.layouts.front()]),
      limit_(limit),
      covered_(ways(), std::vector<bool>(board_.cells.size(), false)),
      onto_(group.layouts.size()),
      asFirst_(group.layouts.size(), std::vector<Contents>(ways())),
      asSecond_(group.layouts.size(), std::vector<Contents>(ways())) {
    coverBoard();
    for (std::size_t m = 0; m < group.layouts.size(); ++m) layContents(m, areas[group.layouts[m]]);
}

void BoardMerge::coverBoard() {
    for (std::size_t h = 0; h < ways(); ++h) {
        for (const AreaCell& cell : board_.cells) {
            const std::int32_t to = slotOf(group_.near[h].placement.apply(cell.at()));
            if (to >= 0) covered_[h][static_cast<std::size_t>(to)] = true;
        }
    }
}

void BoardMerge::layContents(std::size_t m, const NearArea& area) {
    onto_[m] = boardPlacements(board_, area, true).front();
    for (std::size_t h = 0; h < ways(); ++h) {
        const AreaPlacement laid = composePlacements(group_.near[h].placement, onto_[m]);
        for (const AreaCell& cell : area.cells) {
            if (cell.contents() == 0) continue;
            const std::int32_t at = slotOf(onto_[m].apply(cell.at()));
            if (covered_[h][static_cast<std::size_t>(at)]) {
                asFirst_[m][h].emplace_back(at, cell.contents());
            }
            const std::int32_t to = slotOf(laid.apply(cell.at()));
            if (to >= 0) asSecond_[m][h].emplace_back(to, cell.contents());
        }
        std::sort(asFirst_[m][h].begin(), asFirst_[m][h].end());
        std::sort(asSecond_[m][h].begin(), asSecond_[m][h].end());
    }
}

std::size_t BoardMerge::closestWay(std::size_t i, std::size_t j, CellDifferences& best) const {
    best = {limit_ + 1, 0, 0};
    std::size_t bestWay = ways();
    for (std::size_t h = 0; h < ways(); ++h) {
        const std::int32_t walls = group_.near[h].differences.walls;
        // Strictly closer than the best so far, as the placement search
        // keeps its first best.
        const std::int32_t room = std::min(limit_, best.total() - 1) - walls;
        if (room < 0) continue;
        CellDifferences d = contentsApart(asFirst_[i][h], asSecond_[j][h], room);
        if (d.total() > room) continue;
        d.walls = walls;
        best = d;
        bestWay = h;
    }
    return bestWay;
}

AreaPlacement BoardMerge::jOntoI(std::size_t i, std::size_t j, std::size_t way) const {
    return composePlacements(inversePlacement(onto_[i]),
                             composePlacements(group_.near[way].placement, onto_[j]));
}

// Every allowed pair of a puzzle of layout a and one of layout b, b's
// layout laid over a's by `bOntoA`.
void addPuzzlePairs(const NearSearch& search, const Layouts& layouts, const PairRule& rule,
                    std::size_t a, std::size_t b, const AreaPlacement& bOntoA,
                    const CellDifferences& differences, PairCollector& pairs) {
    for (std::uint32_t x = layouts.begin(a); x < layouts.end(a); ++x) {
        for (std::uint32_t y = layouts.begin(b); y < layouts.end(b); ++y) {
            if (rule.allowedPuzzles(x, y)) pairs.add(makePair(search, x, y, bOntoA, differences));
        }
    }
}

// Every pair of layouts of one board within the bound. The closest
// placement of two of them lays board over board in one of the ways the
// board comes near itself, so their distance is the least, over those ways,
// of the walls apart and the contents apart where the boards overlap: a
// merge of two short lists for each way.
void mergeBoard(const NearSearch& search, const Layouts& layouts, const PairRule& rule,
                const NearSettings& settings, const BoardGroup& group, PairCollector& pairs,
                NearStatistics& statistics) {
    const std::vector<std::size_t>& members = group.layouts;
    const std::int32_t limit =
        relativeLimit(settings.limit, search.layouts[members.front()].open());
    const BoardMerge merge(search.layouts, group, limit);
    for (std::size_t i = 0; i < members.size(); ++i) {
        for (std::size_t j = i + 1; j < members.size(); ++j) {
            ++statistics.boardPairsMerged;
            CellDifferences best;
            const std::size_t way = merge.closestWay(i, j, best);
            if (way == merge.ways()) continue;
            addPuzzlePairs(search, layouts, rule, members[i], members[j], merge.jOntoI(i, j, way),
                           best, pairs);
        }
    }
}

// Every pair of different layouts within the bound, but for those of one
// board group.
std::vector<LayoutPair> closeLayouts(NearSearch& search, const Layouts& layouts,
                                     const PairRule& rule, const NearSettings& settings,
                                     const std::vector<std::int32_t>& boardGroup,
                                     NearStatistics& statistics) {
    LayoutScan scan(search, layouts, rule, settings, boardGroup);
    return scan.run(statistics);
}

}  // namespace

void findSimilarPairs(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                      const NearSettings& settings, NearStatistics& statistics) {
    PairCollector pairs(search, settings.keep);
    addPlayerElsewherePairs(search, layouts, rule, pairs);
    std::vector<BoardGroup> boards;
    const std::vector<std::int32_t> boardGroup = boardGroups(search, settings, boards);
    for (const BoardGroup& board : boards) {
        mergeBoard(search, layouts, rule, settings, board, pairs, statistics);
    }
    for (const LayoutPair& close :
         closeLayouts(search, layouts, rule, settings, boardGroup, statistics)) {
        addPuzzlePairs(search, layouts, rule, close.a, close.b, close.closest.placement,
                       close.closest.differences, pairs);
    }
    pairs.finish();
}

}  // namespace krovane::near
