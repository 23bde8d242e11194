// What the three near-duplicate modes (--similar N, --same-board and
// --reversed) share after their own arguments: the library options, the
// walk (the --against library first, so that its levels come first in the
// walk order), the search with a progress line on a terminal, and the
// reports, as text or JSON and optionally as a web page.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "near/search.h"

namespace krovane::inspect {

// `settings` holds the mode's relation (and --similar's distance); args
// are those after `mode`, its options from args[first] on.
int findNearDuplicates(const std::string& mode, near::NearSettings settings,
                       const std::vector<std::string>& args, std::size_t first);

}  // namespace krovane::inspect
