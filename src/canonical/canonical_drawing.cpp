/*
 * Turns a canonical grid into a picture of tiles, and that picture into text rows.
 * pictureCanonical() copies which cells are open into a larger frame, then decides each frame
 * cell: an open one takes its tile from its code and the player's position, a closed one becomes a
 * wall if it touches an open cell, and the rest stay None. drawCanonical() builds on that picture
 * and only maps tiles to characters and spacing.
 */
#include "canonical/canonical_drawing.h"

#include "canonical/hex_grid.h"

namespace krovane::canonical {

namespace {

char tileCharacter(Tile tile) {
    switch (tile) {
        case Tile::Wall:
            return '#';
        case Tile::Goal:
            return '.';
        case Tile::Box:
            return '$';
        case Tile::BoxOnGoal:
            return '*';
        case Tile::Player:
            return '@';
        case Tile::PlayerOnGoal:
            return '+';
        // Both come out blank, so the text alone does not tell floor from the space outside the
        // walls.
        case Tile::None:
        case Tile::Floor:
            break;
    }
    return ' ';
}

}  // namespace

Tile openTile(collection::CellCode code, bool player) {
    const bool goal = collection::hasGoal(code);
    // The player is tested first, so a box bit on the same cell would not show.
    if (player) return goal ? Tile::PlayerOnGoal : Tile::Player;
    if (collection::hasBox(code)) return goal ? Tile::BoxOnGoal : Tile::Box;
    return goal ? Tile::Goal : Tile::Floor;
}

CanonicalPicture pictureCanonical(const CanonicalFields& form,
                                  const std::vector<collection::CellCode>& cells) {
    const std::int32_t W = form.canonicalWidth;
    const std::int32_t H = form.canonicalHeight;
    // The canonical grid framed by two rows above and below (an even shift
    // keeps every row's parity) and a column on each side, so that every
    // cell next to an open one is inside the frame.
    const std::int32_t FW = W + 2;
    const std::int32_t FH = H + 4;
    std::vector<char> open(static_cast<std::size_t>(FW) * static_cast<std::size_t>(FH), 0);
    // Maps a canonical cell to its index in the frame. It fills only columns 1 to FW - 2, so the
    // two side columns are never open.
    auto framed = [FW](std::int32_t column, std::int32_t row) {
        return static_cast<std::size_t>(hex::cellIndex(column + 1, row + 2, FW));
    };
    for (std::int32_t r = 0; r < H; ++r) {
        for (std::int32_t c = 0; c < W; ++c) {
            const collection::CellCode code =
                cells[static_cast<std::size_t>(hex::cellIndex(c, r, W))];
            open[framed(c, r)] = collection::isOpen(code);
        }
    }
    const hex::CellPosition playerAt = hex::cellPosition(form.canonicalPlayerCell, W);
    // Kept as a frame index, to compare directly with the index of the cell being drawn.
    const std::size_t player = framed(playerAt.column, playerAt.row);

    // The first and last framed rows hold nothing: only rows 1 to FH - 2.
    CanonicalPicture picture;
    // For a canonical grid of 3 by 2, the frame is 5 by 6 and the picture 5 by 4; canonical cell
    // (0, 0) lands in column 1, row 1 of the picture.
    picture.width = FW;
    picture.height = FH - 2;
    // Picture row 0 is frame row 1, so it takes that row's parity; otherwise shifted() would move
    // the wrong rows.
    picture.firstRowParity = hex::rowParity(1);
    picture.tiles.assign(static_cast<std::size_t>(picture.width) * picture.height, Tile::None);
    for (std::int32_t row = 1; row < FH - 1; ++row) {
        for (std::int32_t column = 0; column < FW; ++column) {
            const std::int32_t i = hex::cellIndex(column, row, FW);
            Tile& tile = picture.tiles[static_cast<std::size_t>(row - 1) * FW + column];
            if (open[static_cast<std::size_t>(i)]) {
                // Undoes the offsets of framed() to read the code from the unframed cells.
                const std::int32_t r = row - 2;
                const std::int32_t c = column - 1;
                tile = openTile(cells[static_cast<std::size_t>(hex::cellIndex(c, r, W))],
                                static_cast<std::size_t>(i) == player);
                continue;
            }
            // The last cell's lower right neighbour lies past the frame.
            for (std::int32_t n : hex::neighbours(i, hex::rowParity(row), FW)) {
                // A neighbour index that runs over the end of a row lands in a side column, which
                // is never open, so it cannot raise a false wall.
                if (static_cast<std::size_t>(n) < open.size() &&
                    open[static_cast<std::size_t>(n)]) {
                    tile = Tile::Wall;
                }
            }
        }
    }
    return picture;
}

std::vector<std::string> drawCanonical(const CanonicalFields& form,
                                       const std::vector<collection::CellCode>& cells) {
    const CanonicalPicture picture = pictureCanonical(form, cells);
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < picture.height; ++row) {
        // Shifted rows lie half a cell, one character, to the right.
        std::string text(picture.shifted(row) ? 1 : 0, ' ');
        // Each tile takes two characters, so column c sits at 2c, plus one in a shifted row. A
        // shifted row of wall, player, wall reads " # @ #" once trimmed, with the player at
        // position 3.
        for (std::int32_t column = 0; column < picture.width; ++column) {
            text.push_back(tileCharacter(picture.at(column, row)));
            text.push_back(' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty()) rows.push_back(std::move(text));
    }
    return rows;
}

}  // namespace krovane::canonical
