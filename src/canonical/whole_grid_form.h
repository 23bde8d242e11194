// The whole-grid procedure of the canonical form: the area grid (everything
// off the player's area a wall) and its mirror image, each trimmed, then
// five turns of each, every orientation turned and trimmed as a whole grid
// by layout_transforms.h and offered to the choice with the first cell of
// its player's region. It is the oracle the fast form must equal, and it
// takes the areas the fast form cannot place (see canonical_form.h).
#pragma once

#include <optional>
#include <vector>

#include "canonical/canonical_fields.h"
#include "canonical/hex_walk.h"
#include "canonical/layout_transforms.h"
#include "canonical/orientation_choice.h"
#include "canonical/packed_key.h"
#include "collection/level.h"

namespace krovane::canonical {

class WholeGridForm {
  public:
    // The form of `level`, which must have one (a player inside the
    // border), chosen by `choice`; `cells` and `spareKey` as
    // CanonicalWorkspace::computeCanonicalForm takes them.
    std::optional<CanonicalForm> compute(const collection::Level& level, HexWalk& walk,
                                         OrientationChoice& choice,
                                         std::vector<collection::CellCode>* cells,
                                         KeyBuffer* spareKey);

  private:
    // The area grid of `level` into plain_, untrimmed.
    void makeAreaGrid(const collection::Level& level, HexWalk& walk);
    // plain_'s mirror image into mirrored_, untrimmed.
    void makeMirrorImage();
    // Lists one orientation's key and offers it, its cells kept if it wins.
    void offerVariant(const LevelVariant& variant, HexWalk& walk, OrientationChoice& choice,
                      bool keepCells);
    // Lets go of the rotation table of a huge grid.
    void releaseHugeTable();

    LevelVariant plain_;
    LevelVariant mirrored_;
    TransformScratch transforms_;
    KeyPacker packer_;
};

}  // namespace krovane::canonical
