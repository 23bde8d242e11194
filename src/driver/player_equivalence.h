// Decides whether two levels with the same canonical layout but different
// player start cells are the same puzzle: one player must be able to walk to
// the other's start cell without pushing a box.
#pragma once

#include <vector>

#include "canonical/canonical_form.h"
#include "collection/level.h"
#include "index/level_index.h"

namespace krovane {

// The reference test: `level` is the level under test as read (its own
// grid), `entry` its index entry and `other` an entry that compares equal to
// it. Frames the level's canonical grid and walks from one player to the
// other.
bool playersEquivalent(const Level& level, const IndexEntry& entry, const IndexEntry& other);

// The same test for many candidates of one level, as the matcher runs it:
// the framed canonical grid and the cells its player can reach are worked
// out once, on first use, and every candidate then costs one lookup. Must
// equal playersEquivalent for every candidate (checked by
// tests/driver/player_equivalence_test.cpp and fuzz/fuzz_canonical.cpp).
// The player's region in a canonical grid (`cells`, as computeCanonicalForm
// hands them out), named by the smallest canonical cell the player can walk
// to without pushing a box. Walking is symmetric and transitive, so two
// levels of one canonical layout are the same puzzle exactly when their
// regions are equal: playersEquivalent holds between them (checked by
// tests/driver/library_audit_test.cpp).
std::int32_t playerRegion(const CanonicalForm& form, const std::vector<CellCode>& cells,
                          HexWalk& walk);

class PlayerReach {
  public:
    PlayerReach(const Level& level, const IndexEntry& entry, CanonicalWorkspace& workspace)
        : level_(level), entry_(entry), workspace_(workspace) {}

    bool reaches(const IndexEntry& other);

  private:
    const Level& level_;
    const IndexEntry& entry_;
    CanonicalWorkspace& workspace_;
    bool built_ = false;
    std::int32_t framedWidth_ = 0;
    std::vector<CellCode> reachable_;
};

}  // namespace krovane
