// Draws a level's canonical form in the collection format, so that authors
// can see what the tool compares: the player's area in its canonical
// orientation, with its boxes, goals and the player, and a wall on every
// cell next to it. Read back, a drawing has the canonical form it was drawn
// from (for levels whose walls enclose the player).
#pragma once

#include <string>
#include <vector>

#include "collection/level.h"

namespace krovane {

// The text rows of the drawing, top row first, without trailing spaces.
// `cells` are the canonical grid's form.canonicalWidth * canonicalHeight
// cells, as computeCanonicalForm hands them out.
std::vector<std::string> drawCanonical(const CanonicalForm& form,
                                       const std::vector<CellCode>& cells);

}  // namespace krovane
