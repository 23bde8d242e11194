// Near duplicates as one self-contained web page: each pair side by side,
// the first level in its canonical orientation and the second turned and
// placed to match it, or each group with its members placed to match the
// first; every cell that differs from the first is outlined on both
// drawings, and a legend explains the tiles and the outline.
#pragma once

#include <string>

#include "audit/near_duplicates.h"

namespace krovane {

std::string nearPage(const NearSearch& search);

}  // namespace krovane
