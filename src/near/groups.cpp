// --same-board and --reversed: layouts whose areas are equal as boards, or
// equal once one's boxes and goals are swapped, found by one sort of their
// keys. A group lists its levels side by side: each puzzle of the board, or
// the two sides of the reverse.
#include <algorithm>
#include <map>
#include <string>

#include "near/area_key.h"
#include "near/parts.h"
#include "support/in_parallel.h"

namespace krovane::near {

namespace {

// With --against, keeps the members of a group that have a partner on
// another side that the rule allows. Counts per side keep it linear.
std::vector<std::size_t> membersWithPartners(const std::vector<std::size_t>& members,
                                             const std::vector<std::size_t>& sides,
                                             const PairRule& rule, const NearSearch& search) {
    std::map<std::size_t, std::size_t> libraryBySide, checkedBySide, checkedByFile;
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> checkedByFileSide;
    std::size_t library = 0, checked = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (rule.checked(members[i])) {
            const std::size_t file = search.levels[members[i]].file;
            ++checked, ++checkedBySide[sides[i]], ++checkedByFile[file];
            ++checkedByFileSide[{file, sides[i]}];
        } else {
            ++library, ++libraryBySide[sides[i]];
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < members.size(); ++i) {
        bool partner = false;
        if (rule.checked(members[i])) {
            const std::size_t file = search.levels[members[i]].file;
            partner = library - libraryBySide[sides[i]] > 0 ||
                      checkedByFile[file] - checkedByFileSide[{file, sides[i]}] > 0;
        } else {
            partner = checked - checkedBySide[sides[i]] > 0;
        }
        if (partner) kept.push_back(i);
    }
    return kept;
}

// The levels of the given puzzles, in walk order, each with its side.
void addGroup(NearSearch& search, const PairRule& rule, const std::vector<std::uint32_t>& puzzles,
              const std::function<std::size_t(std::uint32_t puzzle)>& sideOf) {
    std::vector<std::pair<std::size_t, std::size_t>> levels;  // level, side
    for (const std::uint32_t p : puzzles) {
        for (const std::size_t m : search.membersOf(p)) levels.emplace_back(m, sideOf(p));
    }
    std::sort(levels.begin(), levels.end());
    std::vector<std::size_t> members, sides;
    for (const auto& [m, side] : levels) members.push_back(m), sides.push_back(side);
    // Most boards hold one puzzle: nothing relates its levels.
    if (std::all_of(sides.begin(), sides.end(), [&sides](std::size_t s) { return s == sides[0]; }))
        return;
    std::vector<std::size_t> kept(members.size());
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    if (!rule.everyPair()) kept = membersWithPartners(members, sides, rule, search);
    if (kept.size() < 2) return;
    // Sides in order of their first level.
    NearGroup group;
    std::map<std::size_t, std::size_t> slot;
    for (const std::size_t i : kept) {
        const auto [at, added] = slot.emplace(sides[i], group.size());
        if (added) group.emplace_back();
        group[at->second].push_back(members[i]);
    }
    search.groups.push_back(std::move(group));
}

// Each layout's key in each view, from scratch areas: boards and reverses
// need no area kept.
std::vector<std::vector<std::string>> layoutKeys(std::size_t count, const AreaSource& areaOf,
                                                 const std::vector<CellView>& views,
                                                 unsigned workers) {
    std::vector<std::vector<std::string>> keys(views.size(), std::vector<std::string>(count));
    std::vector<NearArea> scratch(std::max(1u, workers));
    support::inParallel(count, workers, [&](unsigned worker, std::size_t l) {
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

std::vector<std::uint32_t> puzzlesOf(const Layouts& layouts, std::span<const std::size_t> of) {
    std::vector<std::uint32_t> puzzles;
    for (const std::size_t l : of) {
        for (std::uint32_t p = layouts.begin(l); p < layouts.end(l); ++p) puzzles.push_back(p);
    }
    return puzzles;
}

// The layouts in order of their keys, in runs of equal keys (as boards, a
// board's layouts; as contents, normally one layout), each run named by its
// first place in that order.
class KeyRuns {
  public:
    explicit KeyRuns(const std::vector<std::string>& keys) : keys_(keys), order_(byKey(keys)) {}

    // The name of no run: past the last place.
    std::size_t none() const { return order_.size(); }
    // The run whose layouts' key is `key`, or none().
    std::size_t of(const std::string& key) const {
        const auto at =
            std::lower_bound(order_.begin(), order_.end(), key,
                             [this](std::size_t l, const std::string& k) { return keys_[l] < k; });
        return at != order_.end() && keys_[*at] == key
                   ? static_cast<std::size_t>(at - order_.begin())
                   : none();
    }
    // Where the run that begins at `begin` ends.
    std::size_t end(std::size_t begin) const {
        std::size_t end = begin + 1;
        while (end < order_.size() && keys_[order_[end]] == keys_[order_[begin]]) ++end;
        return end;
    }
    // The run's first layout, and all of them.
    std::size_t first(std::size_t begin) const { return order_[begin]; }
    std::span<const std::size_t> layouts(std::size_t begin) const {
        return {order_.data() + begin, end(begin) - begin};
    }

  private:
    const std::vector<std::string>& keys_;
    std::vector<std::size_t> order_;
};

}  // namespace

void findSameBoards(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                    const AreaSource& areaOf, unsigned workers) {
    const std::vector<std::string> keys =
        std::move(layoutKeys(layouts.count(), areaOf, {CellView::Board}, workers)[0]);
    const KeyRuns boards(keys);
    for (std::size_t begin = 0; begin != boards.none(); begin = boards.end(begin)) {
        // Each puzzle is a side of its own.
        addGroup(search, rule, puzzlesOf(layouts, boards.layouts(begin)),
                 [](std::uint32_t puzzle) { return std::size_t{puzzle}; });
    }
}

void findReversed(NearSearch& search, const Layouts& layouts, const PairRule& rule,
                  const AreaSource& areaOf, unsigned workers) {
    std::vector<std::vector<std::string>> keys =
        layoutKeys(layouts.count(), areaOf, {CellView::Contents, CellView::Reversed}, workers);
    const std::vector<std::string>& plain = keys[0];
    const std::vector<std::string>& reversed = keys[1];
    // Layouts with equal contents form one class.
    const KeyRuns classes(plain);
    for (std::size_t begin = 0, end = 0; begin != classes.none(); begin = end) {
        end = classes.end(begin);
        const std::size_t other = classes.of(reversed[classes.first(begin)]);
        // A class that is its own reverse relates to nothing new; a pair of
        // classes is met twice and taken once.
        if (other != classes.none() && other > begin) {
            std::vector<std::uint32_t> puzzles = puzzlesOf(layouts, classes.layouts(begin));
            const std::vector<std::uint32_t> others = puzzlesOf(layouts, classes.layouts(other));
            puzzles.insert(puzzles.end(), others.begin(), others.end());
            const std::uint32_t firstOther = others.front();
            // The side a puzzle is on: its layout's contents are one class's.
            const std::string& otherKey = plain[search.puzzles[firstOther].layout];
            addGroup(search, rule, puzzles, [&](std::uint32_t p) {
                return std::size_t{plain[search.puzzles[p].layout] == otherKey};
            });
        }
    }
}

}  // namespace krovane::near
