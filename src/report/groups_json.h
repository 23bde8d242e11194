// The library audit as one JSON document, for scripts, written a group at
// a time: the summary figures, then every group with its members' paths,
// level numbers, lines, canonical size and titles (see json_stream.h for
// paths that are not UTF-8).
#pragma once

#include "groups/library_audit.h"
#include "report/sink.h"

namespace krovane::report {

void writeGroupsJson(const groups::LibraryAudit& audit, const TextSink& sink);

}  // namespace krovane::report
