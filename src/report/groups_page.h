// The library audit as one self-contained web page: the summary, then one
// section per group with every member drawn as hexagons in its canonical
// orientation (walls, floor, goals, boxes, player), side by side, under its
// path, level number and lines. Inline SVG and CSS only: no scripts, nothing
// fetched, readable from disk and printable.
#pragma once

#include <string>

#include "groups/library_audit.h"

namespace krovane::report {

// Draws the pictures the audit kept (auditLibrary with `draw`).
std::string auditPage(const groups::LibraryAudit& audit);

}  // namespace krovane::report
