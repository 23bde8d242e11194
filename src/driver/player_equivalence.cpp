#include "driver/player_equivalence.h"

#include <algorithm>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"

namespace krovane {

bool playersEquivalent(const Level& level, const IndexEntry& entry, const IndexEntry& other) {
    if (entry.canonicalWidth <= 0 || other.canonicalWidth <= 0) return false;
    const std::int32_t otherRow = other.canonicalPlayerCell / other.canonicalWidth;
    const std::int32_t otherColumn = other.canonicalPlayerCell % other.canonicalWidth;
    const std::int32_t row = entry.canonicalPlayerCell / entry.canonicalWidth;
    const std::int32_t column = entry.canonicalPlayerCell % entry.canonicalWidth;

    std::unique_ptr<Level> trial = copyLevel(level);
    std::vector<CellCode> canonical;
    computeCanonicalForm(*trial, &canonical);
    const std::int32_t W = trial->canonicalWidth;
    const std::int32_t H = trial->canonicalHeight;
    if (canonical.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H)) return false;

    // Two frame rows on top keep every row's parity, so every cell keeps its
    // neighbours; the blocked frame bounds the walk.
    const std::int32_t framedWidth = W + 2;
    trial->width = framedWidth;
    trial->height = H + 3;
    trial->cells.assign(static_cast<std::size_t>(framedWidth) * static_cast<std::size_t>(H + 3),
                        CELL_BLOCKED);
    for (std::int32_t r = 0; r < H; ++r) {
        std::copy_n(canonical.begin() + static_cast<std::ptrdiff_t>(r) * W, W,
                    trial->cells.begin() + static_cast<std::ptrdiff_t>(r + 2) * framedWidth + 1);
    }
    const std::int32_t target = (otherRow + 2) * framedWidth + otherColumn + 1;
    const std::int32_t start = (row + 2) * framedWidth + column + 1;
    trial->playerCell = target;
    return walkDistance(*trial, start, target) >= 0;
}

}  // namespace krovane
