// The library audit as one JSON document, for scripts: the summary figures
// and every group with its members' paths, level numbers, lines and
// canonical size. Paths are strings of UTF-8; a path whose bytes are not
// UTF-8 has each bad byte written as U+FFFD and its exact bytes, in
// hexadecimal, under "pathBytes".
#pragma once

#include <string>

#include "groups/library_audit.h"
#include "near/search.h"
#include "report/near_text.h"

namespace krovane::report {

std::string auditJson(const groups::LibraryAudit& audit);

// The near-duplicate searches, written one relation at a time: the summary,
// then for --similar each pair of puzzles (its distance, the counts of its
// differences, the symmetry, and the levels of its first and second puzzle)
// and for the others each group as a list of puzzles' levels; only the
// first `shown` relations.
void writeNearJson(const near::NearSearch& search, std::size_t shown, const TextSink& sink);

}  // namespace krovane::report
