/*
 * Finds a level's canonical form by building all twelve orientations as full grids and letting an
 * OrientationChoice keep the best. Two chains, the plain grid and its mirror image, are turned in
 * place, so each step starts from the grid the step before left. The grids, rotation table and
 * packer are members whose buffers carry over between calls, so one object cannot serve two calls
 * at once.
 */
#include "canonical/whole_grid_form.h"

#include <cstdint>

#include "canonical/canonical_form.h"
#include "canonical/hex_grid.h"

namespace krovane::canonical {

namespace {

// The largest rotation table kept from one level to the next (8 MB).
constexpr std::int64_t KEPT_TABLE_CELLS = std::int64_t{1} << 20;

}  // namespace

std::optional<CanonicalForm> WholeGridForm::compute(const collection::Level& level, HexWalk& walk,
                                                    OrientationChoice& choice,
                                                    std::vector<collection::CellCode>* cells,
                                                    KeyBuffer* spareKey) {
    makeAreaGrid(level, walk);
    // Must come before plain_ is trimmed: the mirror image is copied from the untrimmed area grid
    // and its player position.
    makeMirrorImage();
    plain_.variantCode = 0;
    trimAndRealign(plain_, transforms_);
    mirrored_.variantCode = 8;
    trimAndRealign(mirrored_, transforms_);

    const bool keepCells = cells != nullptr;
    choice.start();
    offerVariant(plain_, walk, choice, keepCells);
    offerVariant(mirrored_, walk, choice, keepCells);
    for (LevelVariant* chain : {&plain_, &mirrored_}) {
        // A sixth turn would bring back the starting orientation. The codes run 0 to 5 for plain_
        // and 8 to 13 for mirrored_, raised before each offer so that they name the grid offered.
        for (int t = 0; t < 5; ++t) {
            turnSixty(*chain, transforms_);
            trimAndRealign(*chain, transforms_);
            ++chain->variantCode;
            offerVariant(*chain, walk, choice, keepCells);
        }
    }
    releaseHugeTable();
    return choice.takeBest(cells, spareKey);
}

// The area grid: everything off the player's area becomes a wall.
void WholeGridForm::makeAreaGrid(const collection::Level& level, HexWalk& walk) {
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
    const std::vector<collection::CellCode>& area = walk.floodArea(level);
    plain_.cells.assign(level.cells.begin(), level.cells.end());
    // The outermost rows and columns are skipped and keep the level's own cells.
    for (std::int32_t r = 1; r < H - 1; ++r) {
        for (std::int32_t c = 1; c < W - 1; ++c) {
            const std::size_t i = static_cast<std::size_t>(hex::cellIndex(c, r, W));
            if ((area[i] & collection::TERRAIN_MASK) != MARK_VISITED)
                plain_.cells[i] = collection::CELL_BLOCKED;
        }
    }
    plain_.width = W;
    plain_.height = H;
    const hex::CellPosition playerAt = hex::cellPosition(level.playerCell, W);
    plain_.playerColumn = playerAt.column;
    plain_.playerRow = playerAt.row;
}

void WholeGridForm::makeMirrorImage() {
    mirrored_.cells.assign(plain_.cells.begin(), plain_.cells.end());
    mirrored_.width = plain_.width;
    mirrored_.height = plain_.height;
    flipVertical(mirrored_.cells, mirrored_.width, mirrored_.height);
    mirrored_.playerColumn = plain_.playerColumn;
    // The column stays and the row counts from the other end: in a grid 7 high, row 2 becomes 7 -
    // 2 - 1 = 4.
    mirrored_.playerRow = mirrored_.height - plain_.playerRow - 1;
}

// The whole-grid procedure walks every orientation's region in its own grid.
void WholeGridForm::offerVariant(const LevelVariant& v, HexWalk& walk, OrientationChoice& choice,
                                 bool keepCells) {
    // The key codes go straight into the choice's candidate, so they must be listed before the
    // offer.
    packer_.listCodes(v.cells.data(), v.width * v.height, choice.candidate());
    const std::int32_t regionCell =
        playerRegionCell(v.cells, v.width, v.height, v.playerRow * v.width + v.playerColumn, walk);
    if (!choice.offer(
            {v.width, v.height, v.playerColumn, v.playerRow, v.variantCode, regionCell, {}})) {
        return;
    }
    // Copied now because the next turn overwrites the chain's cells.
    if (keepCells) choice.bestCells().assign(v.cells.begin(), v.cells.end());
}

// The table of a huge grid is not kept for the levels that follow: it would
// hold its memory for the rest of the run.
void WholeGridForm::releaseHugeTable() {
    RotationTable& table = transforms_.rotationTable;
    // Widened before multiplying so the product is taken in 64 bits. A 1024 by 1024 table is
    // exactly at the limit and stays.
    if (static_cast<std::int64_t>(table.tableWidth()) * table.tableHeight() > KEPT_TABLE_CELLS) {
        table.releaseRotationTable();
    }
}

}  // namespace krovane::canonical
