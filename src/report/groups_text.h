// The library audit as text, written a group at a time: each group's
// heading and its members' lines (path, level, lines, title), a blank line,
// and at the end the summary line.
#pragma once

#include <string>

#include "groups/library_audit.h"
#include "report/sink.h"

namespace krovane::report {

// "3 files, 12 levels read (1 invalid), 2 groups, 5 levels in groups"
std::string groupsSummary(const groups::LibraryAudit& audit);

// One block per group, then the summary line.
void writeGroupsText(const groups::LibraryAudit& audit, const TextSink& sink);

}  // namespace krovane::report
