// Levels for the review's tests: random blobs drawn in axial cells, the
// copies a keeper meets (turned, mirrored, moved, decorated outside the
// walls, the player moved in its region) and the variants (a wall added, a
// box or a goal moved, boxes and goals swapped, the board with other boxes
// and goals, the player shut in another region), each drawn through the
// axial formulas of tests/hex_text.h rather than the code under test. And
// the oracle's view of every level of some files: its form, region and
// area as the near search's oracle reads them.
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
#include "near/near_oracle.h"
#include "puzzle/same_puzzle.h"

namespace krovane::testing {

constexpr Axial STEPS[6] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};

// A level as axial cells, floor as ' ', with its open cells, the player's first.
struct Blob {
    std::map<Axial, char> cells;
    std::vector<Axial> open;
};

inline Blob randomBlob(std::mt19937& rng, int openCells) {
    Blob blob;
    std::set<Axial> inside = {{0, 0}};
    blob.open = {{0, 0}};
    while (static_cast<int>(inside.size()) < openCells) {
        const Axial from = blob.open[rng() % blob.open.size()];
        const Axial& s = STEPS[rng() % 6];
        const Axial to{from.first + s.first, from.second + s.second};
        if (inside.insert(to).second) blob.open.push_back(to);
    }
    for (const Axial& a : inside) {
        for (const Axial& s : STEPS) {
            const Axial n{a.first + s.first, a.second + s.second};
            if (!inside.count(n)) blob.cells[n] = '#';
        }
    }
    const char contents[] = {' ', ' ', ' ', ' ', '$', '.', '*', ' '};
    for (const Axial& a : blob.open) blob.cells[a] = contents[rng() % 8];
    blob.cells[blob.open[0]] = '@';
    return blob;
}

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

// One valid level as the oracle sees it.
struct KnownLevel {
    std::size_t file = 0;
    std::int64_t number = 0;
    canonical::CanonicalForm form;
    OracleArea area;
    std::int32_t region = 0;
};

// The valid levels of `files`, in walk order.
inline std::vector<KnownLevel> knownLevels(const std::vector<std::string>& files) {
    std::vector<KnownLevel> known;
    canonical::HexWalk walk;
    for (std::size_t f = 0; f < files.size(); ++f) {
        collection::Collection collection;
        collection.readCollection(files[f]);
        for (const auto& level : collection.levels) {
            if (!level || level->tooLarge || level->playerCell < 0) continue;
            std::vector<collection::CellCode> cells;
            std::optional<canonical::CanonicalForm> form =
                canonical::computeCanonicalForm(*level, &cells);
            if (!form) continue;
            KnownLevel& k = known.emplace_back();
            k.file = f;
            k.number = level->levelNumber;
            k.area = oracleArea(*form, cells);
            k.region = puzzle::playerRegion(*form, cells, walk);
            k.form = std::move(*form);
        }
    }
    return known;
}

}  // namespace krovane::testing
