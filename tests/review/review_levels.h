// Levels for the review's tests: random blobs drawn in axial cells, the
// copies a keeper meets (turned, mirrored, moved, decorated outside the
// walls, the player moved in its region) and the variants (a wall added, a
// box or a goal moved, boxes and goals swapped, the board with other boxes
// and goals, the player shut in another region), each drawn through the
// axial formulas of tests/hex_text.h rather than the code under test. And
// the oracle's view of every level of some files: its form, region and
// area as the near search's oracle reads them; and the oracle of the
// review, the most specific relation between a level and an earlier one.
#pragma once

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/collection_parser.h"
#include "hex_text.h"
#include "index/level_index.h"
#include "near/area.h"
#include "near/known_levels.h"
#include "near/near_oracle.h"
#include "near/placement.h"
#include "near/search.h"
#include "puzzle/same_puzzle.h"
#include "review/review.h"

namespace krovane::testing {

// Drawn turned `turns` sixths of a circle after a mirror image top to
// bottom, as orientText turns text, `indent` columns in.
inline TextRows draw(const Blob& blob, int turns = 0, bool mirror = false, int indent = 0) {
    std::map<Axial, char> out;
    for (const auto& [at, c] : blob.cells) {
        int q = at.first, r = at.second;
        if (mirror) q = q + r, r = -r;
        for (int t = 0; t < turns; ++t) {
            const int turnedQ = -r;
            r = q + r;
            q = turnedQ;
        }
        out[{q, r}] = c;
    }
    return axialToText(out, indent);
}

// Some open cell other than the player's that holds `c`, if one does.
inline std::optional<Axial> someCell(std::mt19937& rng, const Blob& blob, char c) {
    std::vector<Axial> found;
    for (std::size_t i = 1; i < blob.open.size(); ++i) {
        if (blob.cells.at(blob.open[i]) == c) found.push_back(blob.open[i]);
    }
    if (found.empty()) return std::nullopt;
    return found[rng() % found.size()];
}

// The cells the player walks to without pushing a box.
inline std::set<Axial> playerRegion(const Blob& blob) {
    std::set<Axial> region = {blob.open[0]};
    std::vector<Axial> next = {blob.open[0]};
    while (!next.empty()) {
        const Axial at = next.back();
        next.pop_back();
        for (const Axial& s : STEPS) {
            const Axial n{at.first + s.first, at.second + s.second};
            const auto cell = blob.cells.find(n);
            if (cell == blob.cells.end() || (cell->second != ' ' && cell->second != '.')) continue;
            if (region.insert(n).second) next.push_back(n);
        }
    }
    return region;
}

// The player onto cell `to`, from wherever it stands.
inline Blob movePlayer(Blob blob, Axial to) {
    char& from = blob.cells[blob.open[0]];
    from = from == '+' ? '.' : ' ';
    char& onto = blob.cells[to];
    onto = onto == '.' ? '+' : '@';
    for (Axial& a : blob.open) {
        if (a == to) a = blob.open[0];
    }
    blob.open[0] = to;
    return blob;
}

// The copies a keeper meets, by name.
enum class CopyKind { Turned, Mirrored, Moved, Decorated, PlayerMoved };

// A copy of `base`; nullopt when the base cannot give that kind (a player
// with no other cell in its region). `turns` and `mirror` say how it is
// drawn against the base.
inline std::optional<TextRows> copyOf(std::mt19937& rng, const Blob& base, CopyKind kind,
                                      int& turns, bool& mirror) {
    turns = 0;
    mirror = false;
    switch (kind) {
        case CopyKind::Turned:
            turns = 1 + static_cast<int>(rng() % 5);
            return draw(base, turns);
        case CopyKind::Mirrored:
            mirror = true;
            turns = static_cast<int>(rng() % 6);
            return draw(base, turns, true);
        case CopyKind::Moved:
            return draw(base, 0, false, 2 + 2 * static_cast<int>(rng() % 4));
        case CopyKind::Decorated: {
            // A box and a wall beyond the rightmost wall of some row.
            Blob decorated = base;
            const int row = base.open[rng() % base.open.size()].second;
            int right = INT_MIN;
            for (const auto& [at, c] : base.cells) {
                if (at.second == row) right = std::max(right, at.first);
            }
            decorated.cells[{right + 2, row}] = '$';
            decorated.cells[{right + 3, row}] = '#';
            return draw(decorated);
        }
        case CopyKind::PlayerMoved: {
            std::set<Axial> region = playerRegion(base);
            region.erase(base.open[0]);
            if (region.empty()) return std::nullopt;
            auto at = region.begin();
            std::advance(at, static_cast<std::ptrdiff_t>(rng() % region.size()));
            return draw(movePlayer(base, *at));
        }
    }
    return std::nullopt;
}

// The variants a keeper meets, by name.
enum class VariantKind { WallAdded, BoxMoved, GoalMoved, Swapped, OtherContents };

inline std::optional<Blob> variantOf(std::mt19937& rng, const Blob& base, VariantKind kind) {
    Blob v = base;
    const auto moveOne = [&](char c) -> bool {
        const std::optional<Axial> from = someCell(rng, v, c);
        const std::optional<Axial> to = someCell(rng, v, ' ');
        if (!from || !to) return false;
        v.cells[*from] = ' ';
        v.cells[*to] = c;
        return true;
    };
    switch (kind) {
        case VariantKind::WallAdded: {
            const std::optional<Axial> at = someCell(rng, v, ' ');
            if (!at) return std::nullopt;
            v.cells[*at] = '#';
            return v;
        }
        case VariantKind::BoxMoved:
            return moveOne('$') ? std::optional<Blob>(v) : std::nullopt;
        case VariantKind::GoalMoved:
            return moveOne('.') ? std::optional<Blob>(v) : std::nullopt;
        case VariantKind::Swapped:
            for (auto& [at, c] : v.cells) c = c == '$' ? '.' : c == '.' ? '$' : c == '+' ? '@' : c;
            break;
        case VariantKind::OtherContents:
            for (std::size_t i = 1; i < v.open.size(); ++i) {
                v.cells[v.open[i]] = " $.* "[rng() % 5];
            }
            break;
    }
    // Nothing changed (a base of boxes on goals only has no reverse).
    if (v.cells == base.cells) return std::nullopt;
    return v;
}

// The base with a cell shut in by boxes (the player outside it), and the
// same with the player moved into that cell: one layout, two regions. None
// when the cell lies next to the player.
inline std::optional<std::pair<Blob, Blob>> shutIn(const Blob& base) {
    Blob shut = base;
    const Axial cell = shut.open.back();
    for (const Axial& s : STEPS) {
        const Axial n{cell.first + s.first, cell.second + s.second};
        if (n == shut.open[0]) return std::nullopt;
        if (shut.cells.count(n) != 0 && shut.cells[n] != '#') shut.cells[n] = '$';
    }
    shut.cells[cell] = ' ';
    return std::make_pair(shut, movePlayer(shut, cell));
}

// The levels one after another, each with its title: a key line ("Title:
// ...") after its rows, as a level's keys stand, or a title line before.
inline std::string collectionText(const std::vector<TextRows>& levels,
                                  const std::vector<std::string>& titles = {}) {
    std::string text;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string title = i < titles.size() ? titles[i] : "";
        const bool key = title.rfind("Title:", 0) == 0;
        if (!title.empty() && !key) text += title + "\n\n";
        for (const std::string& row : levels[i]) text += row + "\n";
        if (key) text += title + "\n";
        text += "\n";
    }
    return text;
}

// The relation the oracle finds between a level and an earlier one, by the
// most specific kind, with the distance of a pair within the bound.
struct OracleRelation {
    review::RelationKind kind;
    int distance;
};

inline bool samePuzzle(const KnownLevel& a, const KnownLevel& b) {
    return puzzle::comparePuzzles(index::borrowForm(a.form), index::borrowForm(b.form), [&] {
               return a.region == b.region;
           }) == puzzle::PuzzleDifference::None;
}

inline bool sameLayout(const KnownLevel& a, const KnownLevel& b) {
    return a.form.canonicalWidth == b.form.canonicalWidth &&
           a.form.canonicalHeight == b.form.canonicalHeight &&
           index::compareLayouts(index::borrowForm(a.form), index::borrowForm(b.form)) == 0;
}

// Every pair's oracle distances, worked out once for all bounds.
struct OracleDistances {
    int contents = 0;
    bool board = false;
    bool reversed = false;
};

inline OracleDistances oracleDistances(const KnownLevel& a, const KnownLevel& b) {
    OracleDistances d;
    d.contents = oracleDistance(a.area, b.area);
    // Equal boards have equal sizes; equal contents and reverses share a board.
    d.board =
        a.area.size() == b.area.size() && oracleDistance(a.area, b.area, OracleView::Board) == 0;
    d.reversed = d.board && oracleDistance(a.area, b.area, OracleView::Reversed) == 0;
    return d;
}

inline std::optional<OracleRelation> oracleRelation(const KnownLevel& earlier,
                                                    const KnownLevel& level,
                                                    const OracleDistances& d, std::int32_t within) {
    if (samePuzzle(earlier, level)) return OracleRelation{review::RelationKind::Copy, 0};
    if (sameLayout(earlier, level)) return OracleRelation{review::RelationKind::PlayerElsewhere, 0};
    if (d.reversed) return OracleRelation{review::RelationKind::Reversed, d.contents};
    if (d.board) return OracleRelation{review::RelationKind::SameBoard, d.contents};
    const auto smaller =
        static_cast<std::int32_t>(std::min(earlier.area.size(), level.area.size()));
    if (d.contents <= near::relativeLimit(within, smaller)) {
        return OracleRelation{review::RelationKind::Similar, d.contents};
    }
    return std::nullopt;
}

// The cells that differ with B laid over A by `placement`, counted as the
// oracle counts them: a cell open in one only, or holding other contents.
inline int differingAt(const near::NearArea& a, const near::NearArea& b,
                       const near::AreaPlacement& placement) {
    std::map<Axial, collection::CellCode> cells;
    for (const near::AreaCell& cell : a.cells) {
        cells[{cell.at().q, cell.at().r}] = cell.contents();
    }
    int differing = 0;
    std::size_t covered = 0;
    for (const near::AreaCell& cell : b.cells) {
        const canonical::AxialPoint p = placement.apply(cell.at());
        const auto under = cells.find({p.q, p.r});
        if (under == cells.end()) {
            ++differing;
            continue;
        }
        ++covered;
        if (under->second != cell.contents()) ++differing;
    }
    return differing + static_cast<int>(a.cells.size() - covered);
}

}  // namespace krovane::testing
