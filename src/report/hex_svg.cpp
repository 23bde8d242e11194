/*
 * Turns a grid of tiles into inline SVG and holds the style sheets that colour it. drawingSvg
 * walks the tiles row by row, writes a hexagon for each and puts a box or player symbol on top,
 * while marked cells are collected and drawn after the whole grid. Colours come only through class
 * names, so the markup and the style strings have to agree on them. An optional origin adds each
 * hexagon's axial cell as an attribute.
 */
#include "report/hex_svg.h"

#include <string>
#include <vector>

#include "canonical/symmetry.h"
#include "support/text.h"

namespace krovane::report {

namespace {

// Hexagons with their points up: `RADIUS` from centre to corner, so that a
// row is sqrt(3) * RADIUS wide per cell and rows lie 1.5 * RADIUS apart.
constexpr double RADIUS = 12.0;
constexpr double CELL_WIDTH = 20.784609690826528;  // sqrt(3) * RADIUS
constexpr double ROW_HEIGHT = 18.0;                // 1.5 * RADIUS

// Gives only the ground under a tile: a box or player off a goal falls to the default and gets
// floor, and drawingSvg then adds the symbol.
const char* tileClass(canonical::Tile tile) {
    switch (tile) {
        case canonical::Tile::Wall:
            return "wall";
        case canonical::Tile::Goal:
        case canonical::Tile::BoxOnGoal:
        case canonical::Tile::PlayerOnGoal:
            return "goal";
        default:
            return "floor";
    }
}

// A hexagon centred on (x, y); `cell` is its data-cell attribute, or empty.
void appendHexagon(std::string& svg, double x, double y, const char* kind,
                   const std::string& cell) {
    // The cell text must bring its own leading space, as cellAttribute's does, because it follows
    // the closing quote of the class directly.
    support::appendFormat(svg, "<polygon class=\"hex %s\"%s points=\"", kind, cell.c_str());
    // Corners from the top, clockwise.
    static constexpr double DX[6] = {0.0, 0.8660254037844386,  0.8660254037844386,
                                     0.0, -0.8660254037844386, -0.8660254037844386};
    // SVG's y axis points down, so -1 is the top corner. For a centre at (10.4, 12.0) the first
    // corner is (10.4, 0.0).
    static constexpr double DY[6] = {-1.0, -0.5, 0.5, 1.0, 0.5, -0.5};
    for (int k = 0; k < 6; ++k) {
        support::appendFormat(svg, "%s%.1f,%.1f", k == 0 ? "" : " ", x + DX[k] * RADIUS,
                              y + DY[k] * RADIUS);
    }
    svg += "\"/>";
}

// The data-cell attribute of tile (column, row), or nothing without an origin.
std::string cellAttribute(const PictureOrigin* origin, std::int32_t column, std::int32_t row) {
    if (origin == nullptr) return "";
    // The origin is added before the conversion, so a tile in a cut window names the cell it has
    // in the full frame.
    const canonical::AxialPoint cell =
        canonical::axialCell(origin->column + column, origin->row + row);
    std::string attribute;
    support::appendFormat(attribute, " data-cell=\"%d,%d\"", static_cast<int>(cell.q),
                          static_cast<int>(cell.r));
    return attribute;
}

}  // namespace

// Going byte by byte is sound in UTF-8, where no byte of a multi-byte character equals an ASCII
// one. Single quotes pass unchanged, so the result fits element text and double-quoted attributes.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (const char c : support::validUtf8(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string drawingSvg(const canonical::CanonicalPicture& picture, const std::string& label,
                       const std::vector<std::uint8_t>* marks, const PictureOrigin* origin) {
    // The extra half cell makes room for the shifted rows: 3 columns take 3.5 * 20.78 = 72.7. Rows
    // overlap, so 2 of them take 18 + 24 = 42 in height, not 48.
    const double width = (picture.width + 0.5) * CELL_WIDTH;
    const double height = (picture.height - 1) * ROW_HEIGHT + 2 * RADIUS;
    std::string svg;
    // The outlines and shades, drawn after every tile: where, and which cell.
    struct Overlay {
        double x, y;
        std::string cell;
    };
    std::vector<Overlay> marked, shaded;
    support::appendFormat(svg,
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"%.0f\" "
                          "height=\"%.0f\" viewBox=\"0 0 %.1f %.1f\"><title>%s</title>",
                          width, height, width, height, escapeHtml(label).c_str());
    for (std::int32_t row = 0; row < picture.height; ++row) {
        for (std::int32_t column = 0; column < picture.width; ++column) {
            const canonical::Tile tile = picture.at(column, row);
            // An empty position draws nothing, and a mark set on it is dropped too.
            if (tile == canonical::Tile::None) continue;
            // In a shifted row the third column is centred at 3 * 20.78 = 62.4, and its right edge
            // at 72.7 is exactly the width of a 3-column drawing.
            const double x = (column + (picture.shifted(row) ? 1.0 : 0.5)) * CELL_WIDTH;
            const double y = RADIUS + row * ROW_HEIGHT;
            const std::string cell = cellAttribute(origin, column, row);
            appendHexagon(svg, x, y, tileClass(tile), cell);
            // The marks run row by row like the tiles, so the vector must hold width * height
            // bytes.
            const std::uint8_t mark =
                marks != nullptr ? (*marks)[static_cast<std::size_t>(row) * picture.width + column]
                                 : 0;
            // The bits are independent: a mark of 3 puts the cell in both lists.
            if ((mark & 1) != 0) marked.push_back({x, y, cell});
            if ((mark & 2) != 0) shaded.push_back({x, y, cell});
            if (tile == canonical::Tile::Box || tile == canonical::Tile::BoxOnGoal) {
                // The square has side RADIUS and is centred on the cell. Its corners lie about 8.5
                // from the centre, within the 10.4 to the hexagon's sides.
                support::appendFormat(svg,
                                      "<rect class=\"box\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
                                      "height=\"%.1f\" rx=\"2\"/>",
                                      x - 0.5 * RADIUS, y - 0.5 * RADIUS, RADIUS, RADIUS);
            } else if (tile == canonical::Tile::Player || tile == canonical::Tile::PlayerOnGoal) {
                support::appendFormat(
                    svg, "<circle class=\"player\" cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"/>", x, y,
                    0.5 * RADIUS);
            }
        }
    }
    // Shades and outlines go last, so that no neighbour covers them.
    for (const Overlay& shade : shaded) appendHexagon(svg, shade.x, shade.y, "region", shade.cell);
    // Outlines follow the shades, so that the tint of a shaded cell does not lie over an outline.
    for (const Overlay& mark : marked) appendHexagon(svg, mark.x, mark.y, "mark", mark.cell);
    svg += "</svg>";
    return svg;
}

// The class names are the ones tileClass and drawingSvg write, so a rename must be made in both
// places.
const char* const PAGE_STYLE =
    "body{font-family:system-ui,sans-serif;margin:2em;color:#222;background:#fff}"
    "h1{font-size:1.5em}h2{font-size:1.15em;margin:0 0 .5em}"
    ".summary{font-weight:600}"
    "section{border-top:1px solid #bbb;padding:1em 0;break-inside:avoid}"
    ".members{display:flex;flex-wrap:wrap;gap:1.5em;align-items:flex-start}"
    "figure{margin:0}figcaption{font-size:.85em;margin-top:.3em}"
    ".hex{stroke:#fff;stroke-width:1}.wall{fill:#5a4a3a}.floor{fill:#e8e2d0}"
    ".goal{fill:#9fd39f}.box{fill:#c8862c;stroke:#6b4210;stroke-width:1}"
    ".player{fill:#2f62c9}"
    "@media print{body{margin:0}section{page-break-inside:avoid}}";

// A page must put these rules after PAGE_STYLE: an overlay has both the hex class and its own, the
// selectors weigh the same, and the later stroke wins. The outline has no fill, so the tile under
// it stays visible.
const char* const MARK_STYLE =
    ".mark{fill:none;stroke:#d61f8c;stroke-width:3}"
    ".region{fill:#2f62c9;fill-opacity:.25;stroke:none}"
    ".note{font-size:.85em;color:#555}"
    ".legend{display:flex;flex-wrap:wrap;gap:.4em 1.2em;align-items:center;font-size:.9em}"
    ".legend svg{vertical-align:middle;margin-right:.3em}";

}  // namespace krovane::report
