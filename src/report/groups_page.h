// The library audit as one self-contained web page, written a group at a
// time: the summary, then one section per group with every member drawn as
// hexagons in its canonical orientation (walls, floor, goals, boxes,
// player), side by side, under its path, level number and lines. Inline SVG
// and CSS only: no scripts, nothing fetched, readable from disk and
// printable.
#pragma once

#include "groups/library_audit.h"
#include "report/sink.h"

namespace krovane::report {

// Draws the pictures the audit kept (auditLibrary with `draw`).
void writeGroupsPage(const groups::LibraryAudit& audit, const TextSink& sink);

}  // namespace krovane::report
