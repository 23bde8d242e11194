// Hexagon drawings for the web pages: a picture of tiles as inline SVG, with
// cells optionally marked by a thick outline, and the style sheet the pages
// share. Inline SVG and CSS only: no scripts, nothing fetched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canonical/canonical_drawing.h"

namespace krovane::report {

std::string escapeHtml(const std::string& text);

// `marks`, when given, holds flags for each tile of the picture: 1 outlines
// the cell, 2 shades it.
std::string drawingSvg(const canonical::CanonicalPicture& picture, const std::string& label,
                       const std::vector<std::uint8_t>* marks = nullptr);

// The rules for the page, the sections and the drawings' tiles; and those
// for marked cells and a legend, for pages that mark cells.
extern const char* const PAGE_STYLE;
extern const char* const MARK_STYLE;

}  // namespace krovane::report
