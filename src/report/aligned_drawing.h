// Levels drawn side by side for the pages that compare them (the near
// search's and the review's): each level's area placed in the coordinates
// of one drawing, with the cells to outline and to shade, then all drawn
// over one frame so that their drawings line up cell for cell. A frame wider
// or taller than WINDOW_CELLS is cut to a window around what differs (or
// the players, when nothing does), so that a page grows with the number of
// levels it draws, not with their size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canonical/canonical_drawing.h"
#include "canonical/symmetry.h"
#include "near/area.h"
#include "near/placement.h"
#include "report/hex_svg.h"

namespace krovane::report {

// The most cells a drawing shows across or down.
inline constexpr std::int32_t WINDOW_CELLS = 40;

// A drawing's flags for a tile (as drawingSvg reads them).
inline constexpr std::uint8_t OUTLINED = 1;
inline constexpr std::uint8_t SHADED = 2;

// One level's area placed in the drawing's coordinates, with the cells to
// outline and to shade (in those coordinates too).
struct PlacedArea {
    std::vector<near::AreaCell> cells;
    canonical::AxialPoint player;
    std::vector<canonical::AxialPoint> marks;
    std::vector<canonical::AxialPoint> shaded;
};

// `area`'s cells and player, each cell p going to placement.apply(p).
PlacedArea placeArea(const near::NearArea& area, canonical::AxialPoint player,
                     const near::AreaPlacement& placement);

// The cells the player walks to without pushing a box.
std::vector<canonical::AxialPoint> playerRegionOf(const PlacedArea& area);

struct MarkedPicture {
    canonical::CanonicalPicture picture;
    std::vector<std::uint8_t> marks;  // OUTLINED and SHADED, a byte a tile
};

struct AlignedPictures {
    std::vector<MarkedPicture> pictures;  // one per area, none when all are empty
    // Where the drawn frame's first tile lies (every picture shares it).
    PictureOrigin origin;
    // The whole frame's size when only a window of it is drawn; 0 otherwise.
    std::int32_t fullWidth = 0;
    std::int32_t fullHeight = 0;
};

// The areas drawn over one frame: each open cell, a wall on every cell next
// to one, and the marks (a marked cell that is not open is drawn as wall).
// A frame wider or taller than WINDOW_CELLS is cut to a window about the
// marks (or the players, when nothing differs).
AlignedPictures alignedPictures(const std::vector<PlacedArea>& areas);

// The note under drawings cut to a window, saying how large the whole is;
// empty when they are drawn whole.
std::string windowNote(const AlignedPictures& aligned);

// One entry of a legend: a single tile with `marks`, and what it means.
std::string legendItem(canonical::Tile tile, std::uint8_t marks, const char* text);
// A legend's opening and its plain tiles (wall, floor, goal, box, player),
// for the marks of a page to follow.
std::string tileLegend();

}  // namespace krovane::report
