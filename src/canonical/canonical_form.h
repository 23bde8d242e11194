// The canonical form of a level: the smallest packed key among the twelve
// orientations of the player's area, with that orientation's size, player
// cell and symmetry code. Levels that are the same puzzle turned, mirrored,
// moved or decorated differently outside the player's reach get equal forms.
#pragma once

#include <vector>

#include "collection/level.h"

namespace krovane {

// Fills the level's canonical fields and key bytes. When `cells` is given it
// receives the chosen orientation's canonicalWidth * canonicalHeight cells.
// Requires a level with cells and a player inside the frame.
void computeCanonicalForm(Level& level, std::vector<CellCode>* cells = nullptr);

// The same form worked out literally: the area grid, its mirror image, each
// trimmed, then five turns of each, every orientation turned and trimmed as
// a whole grid. Slower; gives the same fields, and the same cells up to the
// two wall codes.
void computeCanonicalFormByTransforms(Level& level, std::vector<CellCode>* cells = nullptr);

}  // namespace krovane
