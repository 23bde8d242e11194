// A cheap fingerprint of a level's puzzle layout that every turn, mirror
// image and placement leaves alone, taken from the player's area alone: two
// levels with equal canonical keys always have equal invariants, so a level
// whose invariant no other level shares needs no canonical form to know
// that it matches nothing. Equal invariants prove nothing; the exact form
// decides then.
//
// How it is made:
//   1. the player's area is flooded (boxes ignored) as the canonical form
//      floods it: row masks for grids up to 64 cells wide, cell by cell
//      otherwise;
//   2. every open cell of the area is described by its own contents (floor,
//      box, goal, box on goal) and the contents of its six neighbours as a
//      multiset, counted in three bits per kind; a neighbour that is not
//      open counts as wall, and an open neighbour of an area cell is always
//      in the area, so cells outside it are wall as in the key;
//   3. each description is mixed into 64 bits and the mixes are summed.
// A turn or mirror image permutes each cell's neighbours, which a multiset
// does not see, and a move renumbers cells, which a sum does not see; the
// player's own cell is not part of it, so the player anywhere in the area
// gives the same value, and what lies outside the area is never read.
//
// Costs the flood and one pass over the area: over the bench corpus of a
// million levels of 20 to 80 cells, 0.46 us a level against 1.3 us for the
// canonical form (bench/invariant-census), and 4 of its 950,415 layouts
// share a value with another. Tiny areas meet more often (a corridor of
// three cells, straight or bent, is described alike). Levels without a
// canonical form (no player, or the player outside the border's inner ring)
// all share NO_AREA_INVARIANT, as they all share the empty form.
#pragma once

#include <cstdint>
#include <functional>

#include "canonical/hex_walk.h"
#include "collection/level.h"

namespace krovane::canonical {

using LayoutInvariant = std::uint64_t;

// The invariant of every level that has no canonical form.
inline constexpr LayoutInvariant NO_AREA_INVARIANT = 0;

// An invariant as those who pick levels by it take it: the real one, or in
// tests a weaker one, which must still give equal values to equal keys.
using InvariantFunction = std::function<LayoutInvariant(const collection::Level&, HexWalk&)>;

// Computes invariants with a walker the caller holds (one per thread), so
// that nothing is allocated per level once its buffers have grown.
class LayoutInvariantMaker {
  public:
    explicit LayoutInvariantMaker(HexWalk& walk) : walk_(walk) {}

    // The invariant of `level`'s layout.
    LayoutInvariant of(const collection::Level& level);

    // One open cell's description: its own contents in bits 12-13, and the
    // number of open neighbours holding floor, box, goal and box on goal in
    // bits 0-2, 3-5, 6-8 and 9-11; exposed for tests.
    static std::uint32_t describeCell(const collection::Level& level, std::int32_t cell);

  private:
    // describeCell for a cell whose row has parity `parity`, which the
    // row-mask pass knows without dividing.
    static std::uint32_t describeCell(const collection::Level& level, std::int32_t cell,
                                      std::int32_t parity);
    // Sums the mixed descriptions of the area flooded as row masks.
    LayoutInvariant sumRows(const collection::Level& level) const;
    // Sums them for the area flooded cell by cell.
    LayoutInvariant sumWalked(const collection::Level& level) const;

    HexWalk& walk_;
};

// One-off invariant with a walker of its own, for tests and tools.
LayoutInvariant layoutInvariant(const collection::Level& level);

}  // namespace krovane::canonical
