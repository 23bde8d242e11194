#include "canonical/canonical_form.h"

#include <algorithm>
#include <tuple>

#include "canonical/hex_walk.h"
#include "canonical/layout_transforms.h"
#include "canonical/packed_key.h"

namespace krovane {

namespace {

// Working variants, kept between calls so that their buffers are reused.
struct CanonicalScratch {
    LevelVariant plain;
    LevelVariant mirrored;
    LevelVariant best;
    bool haveBest = false;
};

thread_local CanonicalScratch scratch;

// Equal keys are told apart by size first: the key does not record the
// width, so two orientations may pack alike at different sizes, and the
// size must not depend on which of them happened to be drawn.
bool candidateWins(const LevelVariant& best, const LevelVariant& candidate) {
    const int order = compareKeys(best.keyBytes.data(), candidate.keyBytes.data(), best.keyLength,
                                  candidate.keyLength);
    if (order != 0) return order > 0;
    return std::tie(candidate.width, candidate.height, candidate.playerRow,
                    candidate.playerColumn) <
           std::tie(best.width, best.height, best.playerRow, best.playerColumn);
}

void evaluateCandidate(LevelVariant& candidate, bool keepCells) {
    candidate.keyLength =
        packKey(candidate.cells.data(), candidate.width * candidate.height, candidate.keyBytes);
    if (scratch.haveBest && !candidateWins(scratch.best, candidate)) return;
    LevelVariant& best = scratch.best;
    // The best variant's cells are only needed when the caller asks for them.
    if (keepCells) {
        best.cells.assign(candidate.cells.begin(), candidate.cells.end());
    }
    best.keyBytes.assign(candidate.keyBytes.begin(), candidate.keyBytes.end());
    best.keyLength = candidate.keyLength;
    best.width = candidate.width;
    best.height = candidate.height;
    best.playerColumn = candidate.playerColumn;
    best.playerRow = candidate.playerRow;
    best.variantCode = candidate.variantCode;
    scratch.haveBest = true;
}

}  // namespace

void computeCanonicalForm(Level& level, std::vector<CellCode>* cells) {
    const std::int32_t W = level.width;
    const std::int32_t H = level.height;
    if (level.cells.empty() || level.playerCell < 0 || level.playerCell >= W * H) return;
    const bool keepCells = cells != nullptr;

    // The area grid: everything off the player's area becomes a wall.
    LevelVariant& plain = scratch.plain;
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

    LevelVariant& mirrored = scratch.mirrored;
    mirrored.cells.assign(plain.cells.begin(), plain.cells.end());
    mirrored.width = W;
    mirrored.height = H;
    flipVertical(mirrored.cells, mirrored.width, mirrored.height);
    mirrored.playerColumn = plain.playerColumn;
    mirrored.playerRow = mirrored.height - plain.playerRow - 1;

    plain.variantCode = 0;
    trimAndRealign(plain);
    mirrored.variantCode = 8;
    trimAndRealign(mirrored);

    scratch.haveBest = false;
    evaluateCandidate(plain, keepCells);
    evaluateCandidate(mirrored, keepCells);
    for (LevelVariant* chain : {&plain, &mirrored}) {
        for (int turn = 0; turn < 5; ++turn) {
            turnSixty(*chain);
            trimAndRealign(*chain);
            ++chain->variantCode;
            evaluateCandidate(*chain, keepCells);
        }
    }

    const LevelVariant& best = scratch.best;
    level.canonicalWidth = best.width;
    level.canonicalHeight = best.height;
    level.canonicalPlayerCell = best.playerRow * best.width + best.playerColumn;
    level.keyLength = best.keyLength;
    level.variantCode = best.variantCode;
    level.keyBytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(best.keyLength));
    std::copy(best.keyBytes.begin(), best.keyBytes.end(), level.keyBytes.get());
    if (keepCells) cells->swap(scratch.best.cells);
}

}  // namespace krovane
