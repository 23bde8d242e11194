// Decides whether two levels with the same canonical layout but different
// player start cells are the same puzzle: one player must be able to walk to
// the other's start cell without pushing a box.
#pragma once

#include <vector>

#include "collection/level.h"
#include "index/level_index.h"

namespace krovane {

// `level` is the level under test as read (its own grid), `entry` its index
// entry and `other` an entry that compares equal to it.
bool playersEquivalent(const Level& level, const IndexEntry& entry, const IndexEntry& other);

// The same test for many candidates of one level: the framed canonical grid
// and the cells its player can reach are worked out once, on first use, and
// every candidate then costs one lookup.
class PlayerReach {
  public:
    PlayerReach(const Level& level, const IndexEntry& entry) : level_(level), entry_(entry) {}

    // Equals playersEquivalent(level, entry, other).
    bool reaches(const IndexEntry& other);

  private:
    const Level& level_;
    const IndexEntry& entry_;
    bool built_ = false;
    std::int32_t framedWidth_ = 0;
    std::vector<CellCode> reachable_;
};

}  // namespace krovane
