// The canonical form of a level: the smallest packed key among the twelve
// orientations of the player's area, with that orientation's size, player
// cell and symmetry code. Levels that are the same puzzle turned, mirrored,
// moved or decorated differently outside the player's reach get equal forms.
//
// The fast form, step by step (each step a class of its own):
//   1. area_listing.h: the open cells of the player's area become points in
//      doubled coordinates, with their codes and the extents that bound
//      every orientation at once;
//   2. orientation_placement.h: each of the twelve orientations is placed in
//      its tight grid (tight_grid.h) as key codes, and those sure to give a
//      longer key than another are dropped on their code count;
//   3. orientation_choice.h: the keys left are listed and compared as codes,
//      and orientations with identical grids are told apart by where they
//      put the player's region.
// The whole-grid procedure (whole_grid_form.h) turns and trims whole grids
// instead; it is the oracle the fast form must equal, and it takes the
// areas the fast form cannot place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "canonical/area_listing.h"
#include "canonical/canonical_fields.h"
#include "canonical/hex_walk.h"
#include "canonical/orientation_choice.h"
#include "canonical/orientation_placement.h"
#include "canonical/whole_grid_form.h"
#include "collection/level.h"

namespace krovane::canonical {

// The least room a form's key bytes are given, so that a form done with can
// lend its buffer to the next one: keys of levels as people draw them fit.
inline constexpr std::size_t KEY_BUFFER_BYTES = 64;

// How often each path of the computation ran, for tests that compare the
// fast form with the whole-grid procedure and must show which one they
// compared. A computation given one adds its counts to it.
struct CanonicalStatistics {
    // Forms given by the fast path, and levels it handed to the whole-grid
    // procedure.
    std::uint64_t fast = 0;
    std::uint64_t wholeGrid = 0;
    // Orientations of the fast path dropped on their code count alone.
    std::uint64_t countedOut = 0;
    // Orientations of the fast path placed in 16-bit lanes.
    std::uint64_t narrow = 0;
    // Orientations of the fast path taken as another's cells reversed.
    std::uint64_t reversed = 0;
    // Orientations whose listing stopped where they ordered after the best
    // of the same key length.
    std::uint64_t listedOut = 0;
    // Forms that had to tell orientations with identical grids apart by the
    // player's region (boards with a symmetry).
    std::uint64_t tieBreaks = 0;
};

// Everything computing canonical forms reuses from level to level: the
// walk, the area's points, the orientations' grids, the codes compared and
// the whole-grid transforms. Computing allocates nothing once the buffers
// have grown to the largest level seen. Not shared between threads: each
// worker holds its own.
class CanonicalWorkspace {
  public:
    // The fast form: the area's open cells are placed in each orientation's
    // tight grid directly, without turning whole grids. It must equal
    // computeCanonicalFormByTransforms field for field and key for key
    // (tests/canonical/canonical_form_test.cpp, fuzz/fuzz_canonical.cpp).
    //
    // Fallback: an area that reaches the first or last inner column goes to
    // computeCanonicalFormByTransforms. Realigning an odd number of top rows
    // can then pull a border cell into the trimmed grid, which the key
    // records unlike a wall; only the whole-grid procedures reproduce that.
    //
    // No form (nullopt) for a level without cells or with its player outside
    // the border's inner ring. When `cells` is given it receives the chosen
    // orientation's canonicalWidth * canonicalHeight cells. `spareKey` may
    // hold the key buffer of a form a workspace gave before: the new key is
    // written there when it fits, so that a caller that hands buffers back
    // allocates no key per level. `statistics`, when given, gains this
    // form's counts.
    std::optional<CanonicalForm> computeCanonicalForm(
        const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr,
        KeyBuffer* spareKey = nullptr, CanonicalStatistics* statistics = nullptr);

    // The whole-grid procedure: the area grid, its mirror image, each
    // trimmed, then five turns of each, every orientation turned and trimmed
    // as a whole grid. Gives the same fields as the fast form, and the same
    // cells up to the two wall codes.
    std::optional<CanonicalForm> computeCanonicalFormByTransforms(
        const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr,
        KeyBuffer* spareKey = nullptr);

    // The walker, for callers that walk the same levels (player reach).
    HexWalk& walk() { return walk_; }

    // A buffer for callers to receive cells in and copy them out of: handed
    // to computeCanonicalForm again and again, it never allocates once grown.
    std::vector<collection::CellCode>& cellBuffer() { return cellBuffer_; }

  private:
    // The parts of the steps, each with what it keeps from level to level.
    HexWalk walk_;
    AreaListing area_;
    OrientationPlacement placement_;
    OrientationChoice choice_;
    WholeGridForm wholeGrid_;
    std::vector<collection::CellCode> cellBuffer_;
};

// Whether `level` has a canonical form: it has cells and its player stands
// inside the border, on which the walks rely.
bool hasCanonicalForm(const collection::Level& level);

// The first cell, in row order, of the box-free region around `playerCell`
// in a `width` x `height` grid of canonical cells (row * width + column);
// `playerCell` itself when it is not free.
std::int32_t playerRegionCell(const std::vector<collection::CellCode>& cells, std::int32_t width,
                              std::int32_t height, std::int32_t playerCell, HexWalk& walk);

// One-off computations with a workspace of their own, for tests and tools.
std::optional<CanonicalForm> computeCanonicalForm(
    const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr);
std::optional<CanonicalForm> computeCanonicalFormByTransforms(
    const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr);

}  // namespace krovane::canonical
