#include "canonical/canonical_form.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "canonical/hex_walk.h"
#include "canonical/layout_transforms.h"
#include "canonical/packed_key.h"

namespace krovane {

namespace {

// The best candidate so far: its key, size, player and code, and its cells
// only when the caller wants them.
struct Best {
    bool present = false;
    std::vector<std::uint8_t> key;
    std::int32_t keyLength = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t playerColumn = 0;
    std::int32_t playerRow = 0;
    std::int32_t variantCode = 0;
    std::vector<CellCode> cells;
};

// Equal keys are told apart by size first: the key does not record the
// width, so two orientations may pack alike at different sizes, and the
// size must not depend on which of them happened to be drawn.
bool candidateWins(const Best& best, const std::vector<std::uint8_t>& key, std::int32_t keyLength,
                   std::int32_t width, std::int32_t height, std::int32_t playerRow,
                   std::int32_t playerColumn) {
    if (!best.present) return true;
    const int order = compareKeys(best.key.data(), key.data(), best.keyLength, keyLength);
    if (order != 0) return order > 0;
    return std::tie(width, height, playerRow, playerColumn) <
           std::tie(best.width, best.height, best.playerRow, best.playerColumn);
}

void storeResult(Level& level, Best& best, std::vector<CellCode>* cells) {
    level.canonicalWidth = best.width;
    level.canonicalHeight = best.height;
    level.canonicalPlayerCell = best.playerRow * best.width + best.playerColumn;
    level.keyLength = best.keyLength;
    level.variantCode = best.variantCode;
    level.keyBytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(best.keyLength));
    std::copy_n(best.key.begin(), best.keyLength, level.keyBytes.get());
    if (cells != nullptr) cells->swap(best.cells);
}

// The walks rely on the border around the player, so the player must stand
// inside it.
bool hasCanonicalForm(const Level& level) {
    if (level.cells.empty() || level.width < 3 || level.playerCell < 0) return false;
    const std::int32_t row = level.playerCell / level.width;
    const std::int32_t column = level.playerCell % level.width;
    return row >= 1 && row <= level.height - 2 && column >= 1 && column <= level.width - 2;
}

// One cell of the player's area in doubled coordinates: x counts half cells
// (odd rows sit one half cell right), y counts rows. A turn and a mirror
// image are then plain integer maps.
struct AreaCell {
    std::int32_t x;
    std::int32_t y;
    CellCode code;
    std::uint8_t keyCode;  // the cell's code in a key
};

// The turn by 60 degrees that the rotation table applies, without its
// translation (which normalising removes).
void turn(std::int32_t& x, std::int32_t& y) {
    const std::int32_t turnedX = (x - 3 * y) / 2;
    y = (x + y) / 2;
    x = turnedX;
}

struct Scratch {
    std::vector<AreaCell> plain;
    std::vector<AreaCell> mirrored;
    std::vector<std::uint8_t> codes;
    std::vector<std::size_t> places;
    std::vector<std::uint8_t> key;
    Best best;
};

thread_local Scratch scratch;

// Places an orientation in its tight grid (top row even, leftmost open cell
// in column 0, walls elsewhere), packs it and keeps it if it beats the best.
void evaluateOrientation(const std::vector<AreaCell>& cells, std::int32_t playerX,
                         std::int32_t playerY, std::int32_t variantCode, bool keepCells) {
    std::int32_t minY = INT32_MAX, maxY = INT32_MIN;
    for (const AreaCell& c : cells) {
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Shifting x along with y keeps x and y of one parity, so a column is
    // (x - row parity) / 2.
    auto column = [minY](std::int32_t x, std::int32_t y) {
        const std::int32_t row = y - minY;
        return (x - minY - (row & 1)) / 2;
    };
    std::vector<std::size_t>& places = scratch.places;
    places.resize(cells.size());
    std::int32_t minColumn = INT32_MAX, maxColumn = INT32_MIN;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::int32_t col = column(cells[i].x, cells[i].y);
        places[i] = static_cast<std::size_t>(col);
        minColumn = std::min(minColumn, col);
        maxColumn = std::max(maxColumn, col);
    }
    const std::int32_t width = maxColumn - minColumn + 1;
    const std::int32_t height = maxY - minY + 1;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The key codes are written directly: a wall code everywhere, then the
    // code of every open cell.
    std::vector<std::uint8_t>& codes = scratch.codes;
    codes.assign(count + CODE_PADDING, KEY_WALL);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        places[i] = static_cast<std::size_t>(cells[i].y - minY) * static_cast<std::size_t>(width) +
                    places[i] - static_cast<std::size_t>(minColumn);
        codes[places[i]] = cells[i].keyCode;
    }
    const std::int32_t playerRow = playerY - minY;
    const std::int32_t playerColumn = column(playerX, playerY) - minColumn;
    const std::int32_t keyLength = packCodes(codes.data(), count, scratch.key);

    Best& best = scratch.best;
    if (!candidateWins(best, scratch.key, keyLength, width, height, playerRow, playerColumn))
        return;
    best.present = true;
    best.key.swap(scratch.key);
    best.keyLength = keyLength;
    best.width = width;
    best.height = height;
    best.playerColumn = playerColumn;
    best.playerRow = playerRow;
    best.variantCode = variantCode;
    if (keepCells) {
        best.cells.assign(count, CELL_BLOCKED);
        for (std::size_t i = 0; i < cells.size(); ++i) best.cells[places[i]] = cells[i].code;
    }
}

// Works through the orientations of one chain (plain or mirrored): the
// untransformed cells, then five turns, each from the previous one.
void evaluateChain(std::vector<AreaCell>& cells, std::int32_t playerX, std::int32_t playerY,
                   std::int32_t firstCode, bool keepCells, int turns) {
    for (int t = 0; t < turns; ++t) {
        for (AreaCell& c : cells) turn(c.x, c.y);
        turn(playerX, playerY);
        evaluateOrientation(cells, playerX, playerY, firstCode + t + 1, keepCells);
    }
}

}  // namespace

void computeCanonicalForm(Level& level, std::vector<CellCode>* cells) {
    if (!hasCanonicalForm(level)) return;
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
    const bool keepCells = cells != nullptr;

    // Trimming keeps exactly the open cells, which are the player's area:
    // everything else in an orientation's tight grid is wall. Not so when the
    // area reaches the first or last inner column: realigning the rows can
    // then pull a border cell, which packs unlike a wall, into the grid, so
    // such a level gets the whole-grid transforms.
    std::vector<CellCode> flood = floodArea(level);
    std::vector<AreaCell>& plain = scratch.plain;
    plain.clear();
    for (std::int32_t r = 1; r < H - 1; ++r) {
        for (std::int32_t c = 1; c < W - 1; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * W + c;
            if ((flood[i] & TERRAIN_MASK) != MARK_VISITED) continue;
            if (c == 1 || c == W - 2) {
                computeCanonicalFormByTransforms(level, cells);
                return;
            }
            plain.push_back({2 * c + (r & 1), r, level.cells[i], cellKeyCode(level.cells[i])});
        }
    }
    const std::int32_t playerX = 2 * (level.playerCell % W) + ((level.playerCell / W) & 1);
    const std::int32_t playerY = level.playerCell / W;

    std::vector<AreaCell>& mirrored = scratch.mirrored;
    mirrored.assign(plain.begin(), plain.end());
    for (AreaCell& c : mirrored) c.y = -c.y;

    scratch.best.present = false;
    evaluateOrientation(plain, playerX, playerY, 0, keepCells);
    evaluateOrientation(mirrored, playerX, -playerY, 8, keepCells);
    evaluateChain(plain, playerX, playerY, 0, keepCells, 5);
    evaluateChain(mirrored, playerX, -playerY, 8, keepCells, 5);
    storeResult(level, scratch.best, cells);
}

void computeCanonicalFormByTransforms(Level& level, std::vector<CellCode>* cells) {
    if (!hasCanonicalForm(level)) return;
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;

    // The area grid: everything off the player's area becomes a wall.
    LevelVariant plain;
    {
        std::vector<CellCode> area = floodArea(level);
        plain.cells.assign(level.cells.begin(), level.cells.end());
        for (std::int32_t r = 1; r < H - 1; ++r) {
            for (std::int32_t c = 1; c < W - 1; ++c) {
                const std::size_t i = static_cast<std::size_t>(r) * W + c;
                if ((area[i] & TERRAIN_MASK) != MARK_VISITED) plain.cells[i] = CELL_BLOCKED;
            }
        }
    }
    plain.width = W;
    plain.height = H;
    plain.playerColumn = level.playerCell % W;
    plain.playerRow = level.playerCell / W;

    LevelVariant mirrored;
    mirrored.cells = plain.cells;
    mirrored.width = W;
    mirrored.height = H;
    flipVertical(mirrored.cells, mirrored.width, mirrored.height);
    mirrored.playerColumn = plain.playerColumn;
    mirrored.playerRow = mirrored.height - plain.playerRow - 1;

    plain.variantCode = 0;
    trimAndRealign(plain);
    mirrored.variantCode = 8;
    trimAndRealign(mirrored);

    Best best;
    auto evaluate = [&best, cells](LevelVariant& v) {
        v.keyLength = packKey(v.cells.data(), v.width * v.height, v.keyBytes);
        if (!candidateWins(best, v.keyBytes, v.keyLength, v.width, v.height, v.playerRow,
                           v.playerColumn)) {
            return;
        }
        best.present = true;
        best.key = v.keyBytes;
        best.keyLength = v.keyLength;
        best.width = v.width;
        best.height = v.height;
        best.playerColumn = v.playerColumn;
        best.playerRow = v.playerRow;
        best.variantCode = v.variantCode;
        if (cells != nullptr) best.cells = v.cells;
    };
    evaluate(plain);
    evaluate(mirrored);
    for (LevelVariant* chain : {&plain, &mirrored}) {
        for (int t = 0; t < 5; ++t) {
            turnSixty(*chain);
            trimAndRealign(*chain);
            ++chain->variantCode;
            evaluate(*chain);
        }
    }
    storeResult(level, best, cells);
}

}  // namespace krovane
