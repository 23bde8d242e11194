// Near duplicates as one self-contained web page, written a relation at a
// time: each pair of puzzles side by side, the first drawn in its canonical
// orientation and the second turned and placed to match it, each drawing
// naming every copy of its puzzle; or each group with its sides placed to
// match the first. Cells that differ are outlined on both drawings, the
// players' regions of a "player elsewhere" pair are shaded, a level larger
// than 40 by 40 cells is drawn as a window around what differs, and a legend
// explains what is drawn.
#pragma once

#include <cstddef>

#include "near/search.h"
#include "report/sink.h"

namespace krovane::report {

// Only the first `shown` relations are drawn.
void writeNearPage(const near::NearSearch& search, std::size_t shown, const TextSink& sink);

}  // namespace krovane::report
