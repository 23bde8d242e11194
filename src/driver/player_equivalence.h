// Decides whether two levels with the same canonical layout but different
// player start cells are the same puzzle: one player must be able to walk to
// the other's start cell without pushing a box.
#pragma once

#include "collection/level.h"
#include "index/level_index.h"

namespace krovane {

// `level` is the level under test as read (its own grid), `entry` its index
// entry and `other` an entry that compares equal to it.
bool playersEquivalent(const Level& level, const IndexEntry& entry, const IndexEntry& other);

}  // namespace krovane
