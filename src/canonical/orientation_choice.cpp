#include "canonical/orientation_choice.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <tuple>

#include "canonical/canonical_form.h"
#include "canonical/tight_grid.h"
#include "support/memory.h"

namespace krovane::canonical {

// Equal keys and sizes are settled by the player's region: at once when the
// offer knows where it begins, later (settleTies) when it does not.
bool OrientationChoice::offer(const Offer& o) {
    if (bestPresent_) {
        const int order = compareKeyCodes(bestCodes_, candidate_);
        if (order < 0) return false;
        if (order == 0) {
            const auto size = std::tie(o.width, o.height);
            const auto bestSize = std::tie(best_.width, best_.height);
            if (size > bestSize) return false;
            if (size == bestSize) {
                if (o.regionCell < 0) {
                    ties_.push_back({o.variantCode, o.bounds, o.playerColumn, o.playerRow});
                    return false;
                }
                if (std::tie(o.regionCell, o.playerRow, o.playerColumn) >=
                    std::tie(bestRegionCell_, best_.playerRow, best_.playerColumn)) {
                    return false;
                }
            }
        }
    }
    bestPresent_ = true;
    ties_.clear();
    std::swap(bestCodes_, candidate_);
    best_.width = o.width;
    best_.height = o.height;
    best_.playerColumn = o.playerColumn;
    best_.playerRow = o.playerRow;
    best_.variantCode = o.variantCode;
    bestRegionCell_ = o.regionCell;
    bestBounds_ = o.bounds;
    return true;
}

// Lists the key of every orientation that may be the smallest, in the order
// they were placed, and keeps the best: those of the shortest length, and
// those whose runs were too long to count.
void OrientationChoice::chooseAmong(OrientationPlacement& placement,
                                    CanonicalStatistics& statistics) {
    const std::int32_t shortestKey = placement.shortestKey();
    for (Orientation& o : placement.placed()) {
        if (o.codeCount == Orientation::DROPPED) continue;
        if (o.codeCount >= 0 && packedKeyLength(o.codeCount) > shortestKey) {
            ++statistics.countedOut;
            continue;
        }
        if (o.reverseOf >= 0) placement.reverseHalfTurn(o);
        const std::int32_t maxKeyLength = bestPresent_ ? bestCodes_.keyLength() : INT32_MAX;
        // A key of the best one's length that orders after it loses; the
        // listing says so at the first difference.
        const bool sameLength =
            bestPresent_ && o.codeCount >= 0 && packedKeyLength(o.codeCount) == maxKeyLength;
        if (!listKeyCodes(o.codes.data(), o.cellCount(), candidate_, maxKeyLength,
                          sameLength ? &bestCodes_ : nullptr)) {
            if (sameLength) ++statistics.listedOut;
            continue;
        }
        offer({o.width, o.height, o.playerColumn, o.playerRow, o.variantCode, -1, o.bounds});
    }
}

// Chooses among the best orientation and those that tied with it, by the
// first cell of the player's region, then the player's row and column; a
// full tie keeps the earlier orientation. The region is walked only here.
void OrientationChoice::settleTies(const collection::Level& level, HexWalk& walk,
                                   CanonicalStatistics& statistics) {
    ++statistics.tieBreaks;
    listRegion(level, walk);
    std::int32_t bestRegion = regionCellOf(best_.variantCode, bestBounds_);
    for (const Tie& tie : ties_) {
        const std::int32_t region = regionCellOf(tie.variantCode, tie.bounds);
        if (std::tie(region, tie.playerRow, tie.playerColumn) <
            std::tie(bestRegion, best_.playerRow, best_.playerColumn)) {
            bestRegion = region;
            best_.playerColumn = tie.playerColumn;
            best_.playerRow = tie.playerRow;
            best_.variantCode = tie.variantCode;
            bestBounds_ = tie.bounds;
        }
    }
    ties_.clear();
}

void OrientationChoice::listRegion(const collection::Level& level, HexWalk& walk) {
    const std::vector<collection::CellCode>& reached = walk.floodReach(level, level.playerCell);
    region_.clear();
    for (std::int32_t r = 1; r < level.height - 1; ++r) {
        for (std::int32_t c = 1; c < level.width - 1; ++c) {
            if (reached[static_cast<std::size_t>(hex::cellIndex(c, r, level.width))] ==
                MARK_VISITED) {
                region_.push_back(hex::toDoubled(c, r));
            }
        }
    }
}

// Where the player's region begins in one orientation's tight grid: the
// region's points turned into it, the first in row order.
std::int32_t OrientationChoice::regionCellOf(std::int32_t variantCode,
                                             const hex::Bounds& bounds) const {
    const TightGrid at(bounds);
    hex::DoubledPoint first{INT32_MAX, INT32_MAX};
    for (hex::DoubledPoint p : region_) {
        if ((variantCode & 8) != 0) p = hex::mirror(p);
        p = hex::turnSixtyTimes(p, variantCode & 7);
        if (p.y < first.y || (p.y == first.y && p.x < first.x)) first = p;
    }
    return (first.y - at.minY) * at.width + at.column(first.x, first.y);
}

std::optional<CanonicalForm> OrientationChoice::takeBest(std::vector<collection::CellCode>* cells,
                                                         KeyBuffer* spareKey) {
    if (!bestPresent_) return std::nullopt;
    CanonicalForm form;
    form.canonicalWidth = best_.width;
    form.canonicalHeight = best_.height;
    form.canonicalPlayerCell = best_.playerRow * best_.width + best_.playerColumn;
    form.keyLength = bestCodes_.keyLength();
    form.variantCode = best_.variantCode;
    // Every key buffer made here has room for KEY_BUFFER_BYTES, so a spare
    // one takes any key that short.
    const auto length = static_cast<std::size_t>(form.keyLength);
    if (spareKey != nullptr && *spareKey && length <= KEY_BUFFER_BYTES) {
        form.keyBytes = std::move(*spareKey);
    } else {
        form.keyBytes =
            support::makeUniqueForOverwrite<std::uint8_t[]>(std::max(length, KEY_BUFFER_BYTES));
    }
    packKeyCodes(bestCodes_, form.keyBytes.get());
    if (cells != nullptr) cells->swap(best_.cells);
    return form;
}

}  // namespace krovane::canonical
