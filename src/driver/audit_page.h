// The library audit as one self-contained web page: the summary, then one
// section per group with every member drawn as hexagons in its canonical
// orientation (walls, floor, goals, boxes, player), side by side, under its
// path, level number and lines. Inline SVG and CSS only: no scripts, nothing
// fetched, readable from disk and printable.
#pragma once

#include <string>

#include "driver/library_audit.h"

namespace krovane {

// Reads the member levels again from their files to draw them.
std::string auditPage(const LibraryAudit& audit);

}  // namespace krovane
