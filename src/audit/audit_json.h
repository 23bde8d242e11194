// The library audit as one JSON document, for scripts: the summary figures
// and every group with its members' paths, level numbers, lines and
// canonical size. Paths are strings of UTF-8; a path whose bytes are not
// UTF-8 has each bad byte written as U+FFFD and its exact bytes, in
// hexadecimal, under "pathBytes".
#pragma once

#include <string>

#include "audit/library_audit.h"
#include "audit/near_duplicates.h"

namespace krovane {

std::string auditJson(const LibraryAudit& audit);

// --similar's pairs: each pair's distance, the counts of its differences,
// the symmetry and its two levels, then the summary.
std::string nearPairsJson(const NearSearch& search);

}  // namespace krovane
