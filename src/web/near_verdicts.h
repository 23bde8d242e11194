// The verdicts of a submission's levels read off a near search run with the
// library as --against (--similar N). This stands in for the review, which
// will give each level its verdict itself; until then the page's verdicts
// come from here, by this rule, where "before" is a level of the library or
// an earlier level of the same file (the levels --against relates a checked
// level to):
//   copy     its puzzle holds a level before it;
//   variant  a pair joins its puzzle to a puzzle holding a level before it;
//   invalid  the search left it out (no player, too large, ...);
//   new      otherwise.
#pragma once

#include <cstddef>
#include <vector>

#include "near/search.h"
#include "web/verdicts.h"

namespace krovane::web {

// One verdict per level of each file of `search` from `firstSubmitted` on,
// in file and level order; those files are read again for the levels the
// search left out.
std::vector<SubmittedLevel> verdictsFromNearSearch(const near::NearSearch& search,
                                                   std::size_t firstSubmitted);

}  // namespace krovane::web
