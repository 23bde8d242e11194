#include "puzzle/same_puzzle.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/grid_builder.h"
#include "hex_text.h"

namespace krovane::puzzle {
namespace {

struct Indexed {
    std::unique_ptr<collection::Level> level;
    canonical::CanonicalForm form;
    std::vector<collection::CellCode> cells;
    index::IndexEntry entry;  // borrows the form's key
};

// A level with its canonical form, cells and an entry for it, as the tool
// builds them.
Indexed indexed(std::unique_ptr<collection::Level> level) {
    Indexed result{std::move(level), {}, {}, {}};
    result.form = canonical::computeCanonicalForm(*result.level, &result.cells).value();
    result.entry.form = index::borrowForm(result.form);
    return result;
}

Indexed indexed(std::vector<std::string> rows) {
    return indexed(collection::buildGrid(rows, 1));
}

TEST(PlayersEquivalent, SameRegionOnlyAndSymmetric) {
    struct Case {
        const char* name;
        std::vector<std::string> a, b;
        bool equivalent;
    };
    std::vector<Case> cases = {
        {"SameRegion",
         {" # # # # # #", "# @     $ . #", " # # # # # #"},
         {" # # # # # #", "#     @ $ . #", " # # # # # #"},
         true},
        {"PlayerOnAGoal",
         {" # # # # # #", "# @ .   $ . #", " # # # # # #"},
         {" # # # # # #", "#   +   $ . #", " # # # # # #"},
         true},
        {"CutOffByBoxes",
         {" # # # # # # #", "# @   $ .   . #", " # # # # # # #"},
         {" # # # # # # #", "#     $ .   + #", " # # # # # # #"},
         false},
        // A goal off the middle makes the corridor asymmetric, so its two
        // ends are different canonical cells, in the first and last column.
        {"PlayersInTheFirstAndLastColumn",
         {" # # # # #", "# @   .   #", " # # # # #"},
         {" # # # # #", "#     . @ #", " # # # # #"},
         true},
    };
    for (const Case& c : cases) {
        Indexed a = indexed(c.a);
        Indexed b = indexed(c.b);
        ASSERT_EQ(index::compareEntries(a.entry, b.entry), 0) << c.name;
        ASSERT_NE(a.entry.form.canonicalPlayerCell, b.entry.form.canonicalPlayerCell) << c.name;
        EXPECT_EQ(playersEquivalent(*a.level, a.entry, b.entry), c.equivalent) << c.name;
        EXPECT_EQ(playersEquivalent(*b.level, b.entry, a.entry), c.equivalent) << c.name;
    }
}

TEST(PlayerReach, AgreesWithTheTestForEveryPairOfStartCells) {
    // Random levels with the player put on every free cell of its area: all
    // such levels share one canonical layout.
    std::mt19937 rng(99);
    int reachable = 0, cutOff = 0;
    for (int round = 0; round < 12; ++round) {
        std::vector<std::string> rows = testing::randomLevel(rng, 25);
        auto base = collection::buildGrid(rows, 1);
        const std::vector<collection::CellCode> area = canonical::floodArea(*base);
        std::vector<Indexed> levels;
        for (std::size_t cell = 0; cell < area.size(); ++cell) {
            if (area[cell] != canonical::MARK_VISITED || !collection::isFreeCell(base->cells[cell]))
                continue;
            auto moved = collection::copyLevel(*base);
            moved->playerCell = static_cast<std::int32_t>(cell);
            levels.push_back(indexed(std::move(moved)));
        }
        // One walk for every level, as a worker thread uses it.
        canonical::HexWalk walk;
        for (Indexed& a : levels) {
            PlayerReach reach(a.entry.form, a.cells, walk);
            for (const Indexed& b : levels) {
                if (index::compareEntries(a.entry, b.entry) != 0 ||
                    a.entry.form.canonicalPlayerCell == b.entry.form.canonicalPlayerCell) {
                    continue;
                }
                bool expected = playersEquivalent(*a.level, a.entry, b.entry);
                ASSERT_EQ(reach.reaches(b.entry.form), expected) << "round " << round;
                ++(expected ? reachable : cutOff);
            }
        }
    }
    EXPECT_GT(reachable, 0);
    EXPECT_GT(cutOff, 0);
}

// Geometry written for the test alone, in axial coordinates: the twelve
// symmetries about the origin, and the parts of a board a player reaches.
namespace geometry {

using testing::Axial;
using Board = std::map<Axial, char>;  // '#', ' ', '$', '.', '*'

Axial turn(Axial a) {
    return {-a.second, a.first + a.second};
}

Axial mirror(Axial a) {
    return {a.first + a.second, -a.second};
}

// Symmetry s: mirrored when s >= 6, then turned s mod 6 times.
Axial apply(int s, Axial a) {
    if (s >= 6) a = mirror(a);
    for (int t = 0; t < s % 6; ++t) a = turn(a);
    return a;
}

// The cells connected to `from` through open cells, or through free cells
// when boxes block.
std::set<Axial> component(const Board& board, Axial from, bool boxesBlock) {
    static const Axial steps[6] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};
    std::set<Axial> seen = {from};
    std::vector<Axial> todo = {from};
    while (!todo.empty()) {
        const Axial at = todo.back();
        todo.pop_back();
        for (const Axial& step : steps) {
            const Axial next{at.first + step.first, at.second + step.second};
            const auto cell = board.find(next);
            if (cell == board.end() || cell->second == '#') continue;
            if (boxesBlock && (cell->second == '$' || cell->second == '*')) continue;
            if (seen.insert(next).second) todo.push_back(next);
        }
    }
    return seen;
}

// A player's puzzle up to symmetry and placement: for each of the twelve
// symmetries, its area with contents and the player's region laid out from
// the area's first cell; the smallest of the twelve. Two players are the
// same puzzle exactly when some symmetry lays one area with its region onto
// the other, that is when their smallest layouts are equal.
using PuzzleKey = std::pair<std::vector<std::pair<Axial, char>>, std::vector<Axial>>;

PuzzleKey puzzleKey(const Board& board, Axial player) {
    const std::set<Axial> area = component(board, player, false);
    const std::set<Axial> region = component(board, player, true);
    PuzzleKey best;
    for (int s = 0; s < 12; ++s) {
        Board image;
        for (const Axial& cell : area) image[apply(s, cell)] = board.at(cell);
        const Axial first = image.begin()->first;
        const auto shifted = [&first](Axial a) {
            return Axial{a.first - first.first, a.second - first.second};
        };
        PuzzleKey key;
        for (const auto& [cell, c] : image) key.first.emplace_back(shifted(cell), c);
        for (const Axial& cell : region) key.second.push_back(shifted(apply(s, cell)));
        std::sort(key.second.begin(), key.second.end());
        if (s == 0 || key < best) best = std::move(key);
    }
    return best;
}

// A hexagon of open cells about the origin, walled, each orbit of the
// symmetry `s` given one content, so that s maps the board onto itself.
Board symmetricBoard(std::mt19937& rng, int s, int radius) {
    const auto inside = [](Axial a, int r) {
        return std::max({std::abs(a.first), std::abs(a.second), std::abs(a.first + a.second)}) <= r;
    };
    const char contents[] = {' ', ' ', ' ', ' ', '$', '$', '.', '*', '#'};
    Board board;
    for (int q = -radius - 1; q <= radius + 1; ++q) {
        for (int r = -radius - 1; r <= radius + 1; ++r) {
            const Axial a{q, r};
            if (!inside(a, radius + 1) || board.count(a) != 0) continue;
            if (!inside(a, radius)) {
                board[a] = '#';
                continue;
            }
            const char c = contents[rng() % sizeof contents];
            for (Axial o = a; board.emplace(o, c).second;) o = apply(s, o);
        }
    }
    return board;
}

}  // namespace geometry

TEST(SamePuzzle, SymmetricBoardsGroupAsTheirGeometryDoes) {
    // Turns by 60, 120 and 180 degrees and mirrors about three axes.
    const int symmetries[] = {1, 2, 3, 6, 7, 8};
    std::mt19937 rng(2026);
    canonical::CanonicalWorkspace workspace, reference;
    canonical::CanonicalStatistics statistics;
    canonical::HexWalk walk;
    index::EntryStore entries;
    int regionsSwapped = 0;
    for (const int symmetry : symmetries) {
        for (int round = 0; round < 20; ++round) {
            const geometry::Board board = geometry::symmetricBoard(rng, symmetry, 2 + round % 2);
            struct Player {
                testing::Axial at;
                geometry::PuzzleKey expected;
                std::set<testing::Axial> region;
                std::unique_ptr<collection::Level> level;
                canonical::CanonicalForm form;
                index::IndexEntry entry;
                PuzzleIdentity puzzle;
            };
            std::vector<Player> players;
            players.reserve(board.size());
            for (const auto& [at, c] : board) {
                if (c != ' ' && c != '.') continue;
                geometry::Board placed = board;
                placed[at] = c == ' ' ? '@' : '+';
                Player& p = players.emplace_back();
                p.at = at;
                p.expected = geometry::puzzleKey(board, at);
                p.region = geometry::component(board, at, true);
                std::vector<std::string> rows = testing::axialToText(placed);
                p.level = collection::buildGrid(rows, 1);
                std::vector<collection::CellCode> cells;
                p.form =
                    workspace.computeCanonicalForm(*p.level, &cells, nullptr, &statistics).value();
                const canonical::CanonicalForm slow =
                    reference.computeCanonicalFormByTransforms(*p.level).value();
                ASSERT_EQ(slow.variantCode, p.form.variantCode) << symmetry << " " << round;
                ASSERT_EQ(slow.canonicalPlayerCell, p.form.canonicalPlayerCell);
                p.entry.form = index::borrowForm(p.form);
                p.puzzle = {entries.add(p.entry, nullptr), playerRegion(p.form, cells, walk)};
            }
            bool swapped = false;
            for (const Player& a : players) {
                for (const Player& b : players) {
                    const bool expected = a.expected == b.expected;
                    ASSERT_EQ(a.puzzle == b.puzzle, expected)
                        << "symmetry " << symmetry << ", round " << round << ", players at ("
                        << a.at.first << ", " << a.at.second << ") and (" << b.at.first << ", "
                        << b.at.second << ")";
                    swapped |= expected && a.region.count(b.at) == 0;
                }
            }
            regionsSwapped += swapped;
        }
    }
    // Boards where one puzzle's players stood in two regions of the board,
    // which only the choice among equal orientations brings together.
    EXPECT_GT(regionsSwapped, 10);
    EXPECT_GT(statistics.tieBreaks, 0u);
    EXPECT_EQ(statistics.wholeGrid, 0u);
}

}  // namespace
}  // namespace krovane::puzzle
