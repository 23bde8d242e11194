// Keys that tell when two areas are equal up to symmetry and translation,
// looking at everything, at the board alone, or with boxes and goals
// swapped: --same-board and --reversed group layouts by them, and --similar
// finds layouts on one board by them. Each of the twelve orientations is
// drawn in its bounding box, rows along r and columns along q, a byte a
// cell (0 where not open, else 1 + its contents as viewed), led by the
// box's height and width; the key is the least of the twelve drawings.
// With the size first, the smallest key has the smallest box, and an
// orientation whose box is larger than the best so far is not drawn.
#pragma once

#include <string>

#include "near/area.h"

namespace krovane::near {

// The same string for two areas exactly when they are equal, as `view` sees
// them, under some symmetry and translation.
std::string areaKey(const NearArea& area, CellView view);

}  // namespace krovane::near
