/*
 * Compares each layout with later ones in scan order and gathers the pairs whose areas the
 * placement search finds close enough. The constructor sorts the layouts, lays the areas out and
 * builds the indexes, so from then on x and y are places in that order, turned back into layout
 * indexes when a pair is recorded. run takes the route through the lines or the band, and meet
 * builds a Meeting for one x on its worker's scratch. Both routes end in consider, which narrows a
 * set of symmetries test by test before it searches. Workers share just the read-only tables and
 * two counters.
 */
#include "near/layout_scan.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "near/line_bounds.h"
#include "support/in_parallel.h"

namespace krovane::near {

namespace {

// Open cells are not compared here, because each route has already kept y within the limit of
// them. A difference equal to the limit passes: at limit 3, 10 boxes against 13 stay and against
// 14 fail.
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
    // Nine meeting bits give 512 entries. A symmetry that takes each axis from itself needs bits
    // 0, 4 and 8, so it is left in entry 273 and in those that add bits to it; entry 0 leaves
    // none.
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

}  // namespace

// The members are initialised in the order the class declares them, and that order matters. order_
// has to be worked out before laidOut_ permutes the areas, and lines_ built after it, so that the
// index speaks of places. On destruction laidOut_ goes before order_, which it still needs to put
// the areas back.
LayoutScan::LayoutScan(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                       const NearSettings& settings, const std::vector<std::int32_t>& boardGroup)
    : settings_(settings),
      areas_(search.layouts),
      order_(scanOrder(areas_)),
      hasChecked_(checkedByPlace(search, layouts, rule, order_)),
      groupAt_(groupByPlace(boardGroup, order_)),
      laidOut_(areas_, order_),
      lines_(
          areas_,
          [&settings](const NearArea& area) { return relativeLimit(settings.limit, area.open()); },
          settings.workers),
      byLines_(lines_.selective()),
      workers_(std::max(1u, settings.workers)) {
    if (!byLines_) contents_.emplace(areas_, settings_.limit);
}

// Meant for one call per object: the workers' findings and statistics and done_ are not reset, so
// a second call would hand back the first one's pairs again. The pairs come grouped by worker.
std::vector<LayoutPair> LayoutScan::run(NearStatistics& statistics) {
    if (byLines_) {
        scanByLines();
    } else {
        scanByBand();
    }
    // The workers have finished by now, so this report carries the final counts.
    tick();
    std::vector<LayoutPair> all;
    for (const Worker& w : workers_) {
        all.insert(all.end(), w.found.begin(), w.found.end());
        statistics += w.statistics;
    }
    return all;
}

std::vector<std::size_t> LayoutScan::scanOrder(const std::vector<NearArea>& areas) {
    std::vector<std::size_t> order(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Both routes rely on this order for their binary searches. Being stable, the sort keeps
    // layouts with equal counts in index order, so the places are the same from run to run.
    std::stable_sort(order.begin(), order.end(), [&areas](std::size_t x, std::size_t y) {
        return std::make_pair(areas[x].open(), areas[x].boxes) <
               std::make_pair(areas[y].open(), areas[y].boxes);
    });
    return order;
}

std::vector<bool> LayoutScan::checkedByPlace(const NearSearch& search, const Layouts& layouts,
                                             const PairRule& rule,
                                             const std::vector<std::size_t>& order) {
    std::vector<bool> hasChecked(order.size(), true);
    if (rule.everyPair()) return hasChecked;
    for (std::size_t p = 0; p < order.size(); ++p) {
        const std::size_t l = order[p];
        // A layout needs at least one puzzle, and its puzzles' members must lie side by side.
        // Puzzles with first 4, count 2 and first 6, count 3 give one span of five members from 4.
        const NearPuzzle& first = search.puzzles[layouts.begin(l)];
        const NearPuzzle& last = search.puzzles[layouts.end(l) - 1];
        hasChecked[p] = rule.layoutHasChecked(
            {search.members.data() + first.first, last.first + last.count - first.first});
    }
    return hasChecked;
}

std::vector<std::int32_t> LayoutScan::groupByPlace(const std::vector<std::int32_t>& boardGroup,
                                                   const std::vector<std::size_t>& order) {
    std::vector<std::int32_t> groupAt(order.size());
    for (std::size_t p = 0; p < order.size(); ++p) groupAt[p] = boardGroup[order[p]];
    return groupAt;
}

void LayoutScan::scanByBand() {
    support::inParallel(
        order_.size(), settings_.workers,
        [this](unsigned worker, std::size_t x) { meet(worker, x, areas_.size()); },
        [this] { tick(); });
}

void LayoutScan::scanByLines() {
    // The lists held are a few of the library's.
    for (std::size_t first = 0; first < areas_.size();) {
        // The layouts from first to last have equal open cells, hence one limit and one window.
        // With 30 open cells and a limit of 5, the window reaches through the last layout with 35.
        const std::int32_t open = areas_[first].open();
        const std::size_t last = pastOpen(first, open);
        const std::size_t end = pastOpen(last, open + relativeLimit(settings_.limit, open));
        // Called between the parallel runs, so no worker reads the lists while they change.
        lines_.window(first, end);
        support::inParallel(
            last - first, settings_.workers,
            [this, first, end](unsigned worker, std::size_t i) { meet(worker, first + i, end); },
            [this] { tick(); });
        first = last;
    }
}

void LayoutScan::meet(unsigned worker, std::size_t x, std::size_t end) {
    Meeting m{workers_[worker], x, areas_[x], relativeLimit(settings_.limit, areas_[x].open())};
    if (byLines_) pickAxis(m);
    if (m.lookUp != Meeting::NO_AXIS) {
        meetBySharedLines(m, end);
    } else if (byLines_) {
        meetWindow(m, end);
    } else {
        meetBand(m);
    }
    // The count serves progress alone and orders no other data, so relaxed is enough.
    done_.fetch_add(1, std::memory_order_relaxed);
}

void LayoutScan::pickAxis(Meeting& m) const {
    // The axes along which x has more lines than `limit` cells can spoil:
    // under a symmetry that lays a partner within the limit, the first of
    // them meet those of the partner's axis laid on it.
    std::size_t fewest = SIZE_MAX;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const AxisLines& axisLines = m.a.lines[axis];
        // Each differing cell can spoil one line, so at limit 4 an axis of four lines may have
        // none intact, while one of five keeps at least one. An axis ruled out here may meet any
        // axis: for axis 1, 7 is shifted by 3 and sets bits 3 to 5.
        if (axisLines.least < 1 || axisLines.length <= m.limit) {
            m.anyPairing |= 7u << (3 * axis);
            continue;
        }
        m.maps[axis] = lines_.keptMap(m.x, axis);
        // The later layouts that kept each of the axis' tokens.
        std::vector<std::span<const std::uint64_t>>& later = m.w.later[axis];
        later.clear();
        std::size_t sharers = 0;
        for (const std::uint32_t token : lines_.keptOf(m.x, axis)) {
            const std::span<const std::uint64_t> sharing = lines_.sharing(token);
            // Postings are sorted with the token in the high half and the place in the low half,
            // so the search lands just past x's own. If places 3, 7 and 9 kept the token and x is
            // 7, only 9 remains.
            const auto from =
                std::upper_bound(sharing.begin(), sharing.end(), std::uint64_t{token} << 32 | m.x);
            later.push_back(sharing.subspan(static_cast<std::size_t>(from - sharing.begin())));
            sharers += later.back().size();
        }
        // A layout sharing several tokens is counted several times, which is good enough to
        // compare axes. An axis without sharers is still picked, and x then meets nothing instead
        // of falling back to the whole window.
        if (sharers < fewest) {
            fewest = sharers;
            m.lookUp = axis;
        }
    }
}

void LayoutScan::meetBySharedLines(Meeting& m, std::size_t end) {
    // Before `end` (up to `limit` more open cells) and with boxes within it.
    Worker& w = m.w;
    std::vector<std::uint32_t>& met = w.met;
    // Each y is stamped with the x that met it, so nothing needs clearing between layouts. The
    // starting value is no place, so no y looks met at first.
    if (met.empty()) met.assign(areas_.size(), UINT32_MAX);
    for (const std::span<const std::uint64_t> sharing : w.later[m.lookUp]) {
        for (const std::uint64_t posting : sharing) {
            const std::uint32_t y = LineIndex::areaOf(posting);
            // Places rise within one token's postings, so the rest lie past the window too.
            if (y >= end) break;
            if (met[y] == m.x) continue;
            // Stamped before the tests, so a y they reject is not tested again when another token
            // leads to it.
            met[y] = static_cast<std::uint32_t>(m.x);
            ++w.statistics.layoutsMetByLines;
            // The tokens' bits lie closer together than the areas.
            if (!lines_.tokensMayMatch(m.x, y, m.limit)) {
                ++w.statistics.layoutsApartByTokens;
                continue;
            }
            const std::uint16_t symmetries = symmetriesByAxes(m, y);
            if (symmetries == 0) {
                ++w.statistics.layoutsApartByAxes;
                continue;
            }
            if (std::abs(areas_[y].boxes - m.a.boxes) > m.limit) continue;
            consider(m, y, symmetries);
        }
    }
}

void LayoutScan::meetWindow(Meeting& m, std::size_t end) {
    ++m.w.statistics.layoutsWithoutLines;
    for (std::size_t y = m.x + 1; y < end; ++y) considerInBand(m, y);
}

void LayoutScan::meetBand(Meeting& m) {
    // Pairs of equal counts are met once, from the earlier of the two.
    const NearArea& a = m.a;
    // The areas with one number of open cells form a run sorted by boxes. For x with 20 open
    // cells, 6 boxes and limit 2, the runs for 20, 21 and 22 are each read from 4 boxes to 8. A
    // layout with 20 and 5 stands before x and has already met it.
    for (std::int32_t open = a.open(); open <= a.open() + m.limit; ++open) {
        std::size_t y = static_cast<std::size_t>(
            std::lower_bound(areas_.begin() + static_cast<std::ptrdiff_t>(m.x + 1), areas_.end(),
                             std::make_pair(open, a.boxes - m.limit),
                             [](const NearArea& l, const std::pair<std::int32_t, std::int32_t>& c) {
                                 return std::make_pair(l.open(), l.boxes) < c;
                             }) -
            areas_.begin());
        for (; y < areas_.size(); ++y) {
            if (areas_[y].open() != open || areas_[y].boxes > a.boxes + m.limit) break;
            considerInBand(m, y);
        }
    }
}

std::uint16_t LayoutScan::symmetriesByAxes(const Meeting& m, std::size_t y) const {
    const std::uint64_t mapsY[3] = {lines_.keptMap(y, 0), lines_.keptMap(y, 1),
                                    lines_.keptMap(y, 2)};
    // Bit 3i + j: axis i of X meets axis j of Y.
    unsigned meet = m.anyPairing;
    unsigned bit = 0;
    for (const std::uint64_t mapX : m.maps) {
        for (const std::uint64_t mapY : mapsY) {
            // Tokens that share a bit can make two axes seem to meet, which merely leaves a
            // symmetry too many. An axis of x with too few lines has an empty map and gets its
            // bits from anyPairing.
            if ((mapX & mapY) != 0) meet |= 1u << bit;
            ++bit;
        }
    }
    return SYMMETRIES_BY_MEETINGS[meet];
}

void LayoutScan::considerInBand(Meeting& m, std::size_t y) {
    // The band is read in order, but each layout's line counts lie
    // elsewhere on the heap: ask for those a few layouts on early.
    if (y + BAND_AHEAD < areas_.size()) {
        const std::int16_t* counts = areas_[y + BAND_AHEAD].lineCounts.data();
        __builtin_prefetch(counts);
        __builtin_prefetch(counts + 32);  // the next 64 bytes
    }
    if (!lines_.tokensMayMatch(m.x, y, m.limit)) {
        ++m.w.statistics.layoutsApartByTokens;
        return;
    }
    consider(m, y, canonical::ALL_TWELVE);
}

void LayoutScan::consider(Meeting& m, std::size_t y, std::uint16_t byAxes) {
    const NearArea& a = m.a;
    const NearArea& b = areas_[y];
    Worker& w = m.w;
    if (!hasChecked_[m.x] && !hasChecked_[y]) return;
    // A negative group means none, so two layouts without a group must not count as sharing one.
    if (groupAt_[m.x] >= 0 && groupAt_[m.x] == groupAt_[y]) return;
    if (!withinCounts(a, b, m.limit)) return;
    // The largest line counts, then what the lines hold, leave some
    // symmetries or rule the pair out.
    std::uint16_t symmetries = byAxes & symmetriesByLines(a, b, m.limit);
    if (symmetries == 0) return;
    if (contents_) {
        // The worker's bound still holds the A of an earlier x. It is set on the first pair that
        // gets this far, once per Meeting, so an x whose pairs all fail sooner costs nothing here;
        // the placement search below does the same with drawn.
        if (!m.bounded) w.bound.setA(*contents_, m.x, a, m.limit);
        m.bounded = true;
        symmetries = w.bound.symmetriesLeft(y, b, symmetries);
        if (symmetries == 0) {
            ++w.statistics.layoutsApartByContents;
            return;
        }
    }
    if (!m.drawn) w.search.setA(a, m.limit, CellView::Contents);
    m.drawn = true;
    ++w.statistics.layoutPairsSearched;
    // Counts what the axes alone removed, for searched pairs: if byAxes holds 4 of the twelve, 8
    // are added. Pairs from the band or the window come with all twelve and add none.
    w.statistics.symmetriesApartByAxes += static_cast<std::uint64_t>(
        canonical::ALL_SYMMETRIES.size() - static_cast<std::size_t>(std::popcount(byAxes)));
    // Places lose their meaning once the areas are put back, so the pair stores layout indexes.
    // The earlier place is a, matching the area set as the search's A.
    LayoutPair pair{order_[m.x], order_[y], {}};
    if (w.search.closestTo(b, pair.closest, symmetries)) {
        w.found.push_back(pair);
        relations_.fetch_add(1, std::memory_order_relaxed);
    }
}

void LayoutScan::tick() const {
    // Workers may be counting meanwhile, so the two totals need not be from the same moment.
    if (settings_.progress) settings_.progress(done_.load(), order_.size(), relations_.load());
}

// With open cells 5, 5, 7 and from at 0, both 5 and 6 give place 2, and 7 gives 3, the number of
// areas.
std::size_t LayoutScan::pastOpen(std::size_t from, std::int32_t open) const {
    return static_cast<std::size_t>(
        std::upper_bound(areas_.begin() + static_cast<std::ptrdiff_t>(from), areas_.end(), open,
                         [](std::int32_t o, const NearArea& l) { return o < l.open(); }) -
        areas_.begin());
}

}  // namespace krovane::near
