// Draws a level's canonical form, so that authors can see what the tool
// compares: the player's area in its canonical orientation, with its boxes,
// goals and the player, and a wall on every cell next to it. The picture is
// drawn as collection text (read back, it has the canonical form it was
// drawn from, for levels whose walls enclose the player) or as hexagons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canonical/canonical_fields.h"
#include "collection/level.h"

namespace krovane::canonical {

enum class Tile : std::uint8_t { None, Wall, Floor, Goal, Box, BoxOnGoal, Player, PlayerOnGoal };

// Tiles row by row. Rows of `firstRowParity` lie like the grid's even rows
// when it is 0 and half a cell to the right when it is 1, alternating below.
struct CanonicalPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t firstRowParity = 0;
    std::vector<Tile> tiles;

    Tile at(std::int32_t column, std::int32_t row) const {
        return tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(column)];
    }
    bool shifted(std::int32_t row) const { return ((row + firstRowParity) & 1) != 0; }
};

// The tile of an open cell with `code`'s box and goal, and the player or not.
Tile openTile(collection::CellCode code, bool player);

// `cells` are the canonical grid's form.canonicalWidth * canonicalHeight
// cells, as computeCanonicalForm hands them out.
CanonicalPicture pictureCanonical(const CanonicalFields& form,
                                  const std::vector<collection::CellCode>& cells);

// The picture as the text rows of a level, top row first, without trailing
// spaces.
std::vector<std::string> drawCanonical(const CanonicalFields& form,
                                       const std::vector<collection::CellCode>& cells);

}  // namespace krovane::canonical
