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

// Where a picture's first tile lies in the coordinates of what it draws: its
// column (odd rows half a cell right) and row.
struct PictureOrigin {
    std::int32_t column = 0;
    std::int32_t row = 0;
};

// `marks`, when given, holds flags for each tile of the picture: 1 outlines
// the cell, 2 shades it. With `origin`, every hexagon (tile, outline and
// shade) names its cell, data-cell="q,r" in axial coordinates from there,
// so that a drawing can be read back cell by cell.
std::string drawingSvg(const canonical::CanonicalPicture& picture, const std::string& label,
                       const std::vector<std::uint8_t>* marks = nullptr,
                       const PictureOrigin* origin = nullptr);

// The rules for the page, the sections and the drawings' tiles; and those
// for marked cells and a legend, for pages that mark cells.
extern const char* const PAGE_STYLE;
extern const char* const MARK_STYLE;

}  // namespace krovane::report
