// A cheap fingerprint of a level's puzzle layout that every turn, mirror
// image and placement leaves alone, taken from the player's area alone: two
// levels with equal canonical keys always have equal invariants, so a level
// whose invariant no other level shares needs no canonical form to know
// that it matches nothing. Equal invariants prove nothing; the exact form
// decides then.
//
// What it is: the sum, over the open cells of the player's area (boxes
// ignored, flooded as the canonical form floods it), of a 64-bit mix of
// each cell's description (a random value per value of each of its two
// bytes, xored): its own contents (floor, box, goal, box on goal)
// and the contents of its six neighbours as a multiset, each kind counted
// in three bits. A neighbour that is not open counts as wall, and an open
// neighbour of an area cell is always in the area, so cells outside it are
// wall as in the key. A turn or mirror image permutes each cell's
// neighbours, which a multiset does not see, and a move renumbers cells,
// which a sum does not see; the player's own cell is not part of it, so
// the player anywhere in the area gives the same value, and what lies
// outside the area is never read.
//
// How it is made, for grids up to 64 cells wide (nearly all):
//   1. the area is flooded as row masks (HexWalk::floodAreaRows);
//   2. from the area's first row less one to its last plus one, each row's
//      cells are weighed a byte a column, sixteen columns a step: the low
//      byte of a description gets 1 for a floor neighbour and 8 for a box,
//      the high byte 1 for a goal and 8 for a box on a goal, a cell that
//      is not open nothing;
//   3. a row's descriptions are its own contents (bits 6-7) plus its two
//      rows' weights moved a column left and right and the rows above and
//      below added and moved by row parity (columns c - 1 and c beside an
//      even row, c and c + 1 beside an odd one), whole rows at a time; no
//      byte overflows, as six neighbours weigh at most 48;
//   4. the area bits of up to four rows (as many as 64 bits hold) are
//      walked in one loop, which mixes and sums their descriptions: one
//      loop exit to mispredict for four rows instead of one a row.
// Wider grids are walked and described cell by cell (cellByCell, which
// tests hold the row pass to): the same values in another way.
//
// Costs the flood and one pass over the area's rows: over the bench corpus
// of a million levels of 20 to 80 cells, about 0.24 us a level on one
// thread (0.5 us cell by cell), half of it the flood, against 1.4 us for
// the canonical form (bench/invariant-census); 4 of its 949,915 layouts
// share a value with another. Tiny areas meet more often (a
// corridor of three cells, straight or bent, is described alike). Levels
// without a canonical form (no player, or the player outside the border's
// inner ring) all share NO_AREA_INVARIANT, as they all share the empty
// form.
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

// How many levels took each path, for tests.
struct InvariantStatistics {
    // Levels described a whole row at a time.
    std::uint64_t byRows = 0;
    // Levels described cell by cell: grids over 64 cells wide, and tests.
    std::uint64_t cellByCell = 0;
};

// Computes invariants with a walker the caller holds (one per thread), so
// that nothing is allocated per level once its buffers have grown.
class LayoutInvariantMaker {
  public:
    explicit LayoutInvariantMaker(HexWalk& walk) : walk_(walk) {}

    // The invariant of `level`'s layout.
    LayoutInvariant of(const collection::Level& level, InvariantStatistics* statistics = nullptr);

    // The same value found cell by cell: the area walked cell by cell and
    // each cell described by describeCell. Serves grids too wide for row
    // masks, and tests as the oracle of the row pass.
    LayoutInvariant cellByCell(const collection::Level& level,
                               InvariantStatistics* statistics = nullptr);

    // One open cell's description: the number of open neighbours holding
    // floor and box in bits 0-2 and 3-5, its own contents in bits 6-7, the
    // number holding goal and box on goal in bits 8-10 and 11-13; exposed
    // for tests.
    static std::uint32_t describeCell(const collection::Level& level, std::int32_t cell);

  private:
    HexWalk& walk_;
};

// One-off invariant with a walker of its own, for tests and tools.
LayoutInvariant layoutInvariant(const collection::Level& level);

}  // namespace krovane::canonical
