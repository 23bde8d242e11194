/*
 * Draws the area under each symmetry and keeps the least string, taking each box's size and origin
 * from the area's line tables instead of scanning the moved cells, so both must describe the same
 * area.
 */
#include "near/area_key.h"

namespace krovane::near {

std::string areaKey(const NearArea& area, CellView view) {
    // Each orientation's drawing, led by its box's height and width, big-endian.
    std::string best, key;
    for (const canonical::Symmetry symmetry : canonical::ALL_SYMMETRIES) {
        const std::array<canonical::AxisImage, 3> image = canonical::axisImages(symmetry);
        const AxisLines& q = area.lines[static_cast<std::size_t>(image[0].from)];
        const AxisLines& r = area.lines[static_cast<std::size_t>(image[1].from)];
        const std::int32_t width = q.length;
        const std::int32_t height = r.length;
        key.assign({static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                    static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)});
        // Strings compare as unsigned bytes, so this orders by height, then width; a tie must
        // still be drawn.
        if (!best.empty() && key.compare(0, 4, best, 0, 4) > 0) continue;
        const std::int32_t firstQ = image[0].negate ? -q.last() : q.first;
        const std::int32_t firstR = image[1].negate ? -r.last() : r.first;
        // Growing from four bytes zeroes every cell, clearing the previous drawing.
        key.resize(4 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (const AreaCell& cell : area.cells) {
            const canonical::AxialPoint at = symmetry.apply(cell.at());
            key[4 + static_cast<std::size_t>((at.r - firstR) * width + (at.q - firstQ))] =
                static_cast<char>(1 + (viewedContents(cell.contents(), view) >> 5));
        }
        if (best.empty() || key < best) best.swap(key);
    }
    return best;
}

}  // namespace krovane::near
