// The last step of both procedures: the choice of the smallest orientation.
// Keys are compared as code lists (packed_key.h), and only the winner is
// packed. Equal keys are told apart by size first: the key does not record
// the width, so two orientations may pack alike at different sizes, and the
// size must not depend on which of them happened to be drawn.
//
// Equal keys and sizes mean identical grids (a board with a symmetry). Then
// the first cell of the player's region decides before the player's own
// cell, so that players in regions the symmetry swaps land in one region and
// reach each other. The whole-grid procedure knows that cell for every
// orientation it offers; the fast form keeps the ties and settles them once
// all are known, walking the region only then.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "canonical/canonical_fields.h"
#include "canonical/hex_grid.h"
#include "canonical/hex_walk.h"
#include "canonical/layout_transforms.h"
#include "canonical/orientation_placement.h"
#include "canonical/packed_key.h"
#include "collection/level.h"

namespace krovane::canonical {

struct CanonicalStatistics;

class OrientationChoice {
  public:
    // An orientation whose key codes are in candidate(): its size, the
    // player in it and its code; the first cell of the player's region when
    // the caller knows it (-1 otherwise), and the bounds that place a fast
    // path orientation (none for the whole-grid procedure).
    struct Offer {
        std::int32_t width;
        std::int32_t height;
        std::int32_t playerColumn;
        std::int32_t playerRow;
        std::int32_t variantCode;
        std::int32_t regionCell = -1;
        hex::Bounds bounds{};
    };

    // Forgets the last level's best.
    void start() {
        bestPresent_ = false;
        ties_.clear();
    }
    // The code list an orientation's key is listed in before it is offered.
    KeyCodes& candidate() { return candidate_; }
    // Takes the candidate as the best when it beats it, and says so; a fast
    // path offer that ties with the best is kept to be settled.
    bool offer(const Offer& o);
    // Lists and offers every orientation placed that may be the smallest.
    void chooseAmong(OrientationPlacement& placement, CanonicalStatistics& statistics);
    // Chooses among the best and the fast path offers that tied with it.
    void settleTies(const collection::Level& level, HexWalk& walk, CanonicalStatistics& statistics);

    bool hasBest() const { return bestPresent_; }
    bool hasTies() const { return !ties_.empty(); }
    std::int32_t bestVariantCode() const { return best_.variantCode; }
    const hex::Bounds& bestBounds() const { return bestBounds_; }
    // The best orientation's cells, when the caller keeps them.
    std::vector<collection::CellCode>& bestCells() { return best_.cells; }
    // The best as a form, its key packed into `spareKey` when that fits, its
    // cells swapped into `cells` when given; none if nothing was offered.
    std::optional<CanonicalForm> takeBest(std::vector<collection::CellCode>* cells,
                                          KeyBuffer* spareKey);

  private:
    // An orientation whose key and size equal the best one's: its grid is the
    // same, and only where it puts the player's region tells it apart.
    struct Tie {
        std::int32_t variantCode;
        hex::Bounds bounds;
        std::int32_t playerColumn;
        std::int32_t playerRow;
    };

    // Lists the player's box-free region in level coordinates.
    void listRegion(const collection::Level& level, HexWalk& walk);
    // The first cell of the region in one orientation's tight grid.
    std::int32_t regionCellOf(std::int32_t variantCode, const hex::Bounds& bounds) const;

    KeyCodes candidate_;
    // The best orientation so far: its key codes, its size, player and
    // code, and its cells only when the caller wants them.
    KeyCodes bestCodes_;
    LevelVariant best_;
    hex::Bounds bestBounds_{};
    std::int32_t bestRegionCell_ = -1;
    bool bestPresent_ = false;
    // Orientations that tied with the best, in evaluation order, and the
    // player's box-free region in level coordinates, listed only for them.
    std::vector<Tie> ties_;
    std::vector<hex::DoubledPoint> region_;
};

}  // namespace krovane::canonical
