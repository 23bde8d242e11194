// The one rule for "the same puzzle": two levels are the same puzzle when
// their canonical layouts are equal (size and key) and one player can walk
// to the other's start cell, in that shared canonical grid, without pushing
// a box. The run's matcher, the library audit and krovane-inspect --pair all
// decide with comparePuzzles; they differ only in how they know whether one
// player reaches the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/level.h"
#include "index/level_index.h"

namespace krovane {

// Why two levels are not the same puzzle, or None when they are.
enum class PuzzleDifference { None, Size, Layout, PlayerRegion };

// `aReachesB()` tells whether a's player can walk to b's start; it is asked
// only when the layouts are equal and the start cells differ.
template <typename Reaches>
PuzzleDifference comparePuzzles(const EntryForm& a, const EntryForm& b, Reaches&& aReachesB) {
    if (a.canonicalWidth != b.canonicalWidth || a.canonicalHeight != b.canonicalHeight) {
        return PuzzleDifference::Size;
    }
    if (compareKeys(a.keyBytes, b.keyBytes, a.keyLength, b.keyLength) != 0) {
        return PuzzleDifference::Layout;
    }
    if (a.canonicalPlayerCell == b.canonicalPlayerCell) return PuzzleDifference::None;
    return aReachesB() ? PuzzleDifference::None : PuzzleDifference::PlayerRegion;
}

// The difference in words, for people: "different canonical size (3 x 1 and
// 4 x 2)", "different layout (the keys differ)" or "players in different
// regions"; empty for None.
std::string describeDifference(PuzzleDifference difference, const EntryForm& a, const EntryForm& b);

// Whether one level's player reaches the start cells of other levels with
// the same canonical layout. The framed canonical grid and the cells its
// player reaches are worked out once, on first use, from the canonical cells
// a worker kept, and every candidate then costs one lookup. Must equal
// playersEquivalent for every candidate (tests/driver/same_puzzle_test.cpp,
// fuzz/fuzz_canonical.cpp). `form` and `cells` must outlive it.
class PlayerReach {
  public:
    PlayerReach(const EntryForm& form, const std::vector<CellCode>& cells, HexWalk& walk)
        : form_(form), cells_(cells), walk_(walk) {}

    bool reaches(const EntryForm& other);

  private:
    const EntryForm& form_;
    const std::vector<CellCode>& cells_;
    HexWalk& walk_;
    bool built_ = false;
    std::int32_t framedWidth_ = 0;
    std::vector<CellCode> reachable_;
};

// The player's region in a canonical grid (`cells`, as computeCanonicalForm
// hands them out), named by the smallest canonical cell the player can walk
// to without pushing a box. Walking is symmetric and transitive, so two
// levels of one canonical layout are the same puzzle exactly when their
// regions are equal (tests/driver/library_audit_test.cpp).
std::int32_t playerRegion(const CanonicalFields& form, const std::vector<CellCode>& cells,
                          HexWalk& walk);

// The reference test, one walk per pair: `level` is the level under test as
// read (its own grid), `entry` its index entry and `other` an entry that
// compares equal to it. Computes the level's canonical grid afresh, frames
// it and walks from one player to the other.
bool playersEquivalent(const Level& level, const IndexEntry& entry, const IndexEntry& other);

}  // namespace krovane
