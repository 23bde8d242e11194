// The library audit as one JSON document, for scripts: the summary figures
// and every group with its members' paths, level numbers, lines and
// canonical size. Paths are strings of UTF-8; a path whose bytes are not
// UTF-8 has each bad byte written as U+FFFD and its exact bytes, in
// hexadecimal, under "pathBytes".
#pragma once

#include <string>

#include "audit/library_audit.h"

namespace krovane {

std::string auditJson(const LibraryAudit& audit);

}  // namespace krovane
