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

namespace krovane::puzzle {

// Why two levels are not the same puzzle, or None when they are.
enum class PuzzleDifference { None, Size, Layout, PlayerRegion };

// "The same puzzle" as a value: a level's canonical layout (size and key)
// and the player's region in it (playerRegion). Two levels are the same
// puzzle exactly when their identities are equal; the order keeps the
// puzzles of one layout together. The library audit and the near-duplicate
// search decide and sort by it; the matcher, which keeps no regions for
// the library, asks whether one player reaches the other, which is the
// same question.
struct PuzzleIdentity {
    index::StoredEntry entry = nullptr;  // its form is the layout; kept by the caller's store
    std::int32_t region = -1;
};

// Layout first (compareLayouts), then region.
inline std::int32_t comparePuzzleIdentities(const PuzzleIdentity& a, const PuzzleIdentity& b) {
    const std::int32_t layout =
        index::compareLayouts(index::EntryStore::form(a.entry), index::EntryStore::form(b.entry));
    if (layout != 0) return layout;
    return (a.region > b.region) - (a.region < b.region);
}

// `aReachesB()` tells whether a's player can walk to b's start, which is
// whether their regions are equal; it is asked only when the layouts are
// equal and the start cells differ.
template <typename Reaches>
PuzzleDifference comparePuzzles(const index::EntryForm& a, const index::EntryForm& b,
                                Reaches&& aReachesB) {
    if (a.canonicalWidth != b.canonicalWidth || a.canonicalHeight != b.canonicalHeight) {
        return PuzzleDifference::Size;
    }
    if (index::compareLayouts(a, b) != 0) return PuzzleDifference::Layout;
    if (a.canonicalPlayerCell == b.canonicalPlayerCell) return PuzzleDifference::None;
    return aReachesB() ? PuzzleDifference::None : PuzzleDifference::PlayerRegion;
}

inline PuzzleDifference comparePuzzles(const PuzzleIdentity& a, const PuzzleIdentity& b) {
    return comparePuzzles(index::EntryStore::form(a.entry), index::EntryStore::form(b.entry),
                          [&a, &b] { return a.region == b.region; });
}

inline bool operator==(const PuzzleIdentity& a, const PuzzleIdentity& b) {
    return comparePuzzles(a, b) == PuzzleDifference::None;
}

inline bool operator<(const PuzzleIdentity& a, const PuzzleIdentity& b) {
    return comparePuzzleIdentities(a, b) < 0;
}

// The difference in words, for people: "different canonical size (3 x 1 and
// 4 x 2)", "different layout (the keys differ)" or "players in different
// regions"; empty for None.
std::string describeDifference(PuzzleDifference difference, const index::EntryForm& a,
                               const index::EntryForm& b);

// Whether one level's player reaches the start cells of other levels with
// the same canonical layout. The framed canonical grid and the cells its
// player reaches are worked out once, on first use, from the canonical cells
// a worker kept, and every candidate then costs one lookup. Must equal
// playersEquivalent for every candidate (tests/puzzle/same_puzzle_test.cpp,
// fuzz/fuzz_canonical.cpp). `form` and `cells` must outlive it.
class PlayerReach {
  public:
    PlayerReach(const index::EntryForm& form, const std::vector<collection::CellCode>& cells,
                canonical::HexWalk& walk)
        : form_(form), cells_(cells), walk_(walk) {}

    bool reaches(const index::EntryForm& other);

  private:
    const index::EntryForm& form_;
    const std::vector<collection::CellCode>& cells_;
    canonical::HexWalk& walk_;
    bool built_ = false;
    std::int32_t framedWidth_ = 0;
    std::vector<collection::CellCode> reachable_;
};

// The player's region in a canonical grid (`cells`, as computeCanonicalForm
// hands them out), named by the smallest canonical cell the player can walk
// to without pushing a box. Walking is symmetric and transitive, so two
// levels of one canonical layout are the same puzzle exactly when their
// regions are equal (tests/driver/library_audit_test.cpp).
std::int32_t playerRegion(const canonical::CanonicalFields& form,
                          const std::vector<collection::CellCode>& cells, canonical::HexWalk& walk);

// The oracle of the player test, one walk per pair: `level` is the level under test as
// read (its own grid), `entry` its index entry and `other` an entry that
// compares equal to it. Computes the level's canonical grid afresh, frames
// it and walks from one player to the other.
bool playersEquivalent(const collection::Level& level, const index::IndexEntry& entry,
                       const index::IndexEntry& other);

}  // namespace krovane::puzzle
