#include "audit/near_area.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace krovane {

namespace {

// A cell of A's scratch grid that is not open.
constexpr std::uint8_t WALL = 0x80;

// An area's extent along the three axes: r, q and s = -q - r.
struct AxialBounds {
    std::int32_t minR = INT32_MAX, maxR = INT32_MIN;
    std::int32_t minQ = INT32_MAX, maxQ = INT32_MIN;
    std::int32_t minS = INT32_MAX, maxS = INT32_MIN;

    void include(AxialPoint p) {
        minR = std::min(minR, p.r), maxR = std::max(maxR, p.r);
        minQ = std::min(minQ, p.q), maxQ = std::max(maxQ, p.q);
        const std::int32_t s = -p.q - p.r;
        minS = std::min(minS, s), maxS = std::max(maxS, s);
    }
};

template <typename Cells>
AxialBounds boundsOf(const Cells& cells) {
    AxialBounds bounds;
    for (const AreaCell& cell : cells) bounds.include(cell.at);
    return bounds;
}

// Cells beyond one end of an axis are open on one side only, and every
// line across a connected area between its ends holds one of its cells:
// ends that differ by k lines cost at least k differing cells.
std::int32_t endsApart(std::int32_t minA, std::int32_t maxA, std::int32_t minB, std::int32_t maxB) {
    return std::abs(minA - minB) + std::abs(maxA - maxB);
}

CellCode contentsOfA(CellCode contents, CellView view) {
    return view == CellView::Board ? 0 : contents;
}

bool rowMajor(const AreaCell& a, const AreaCell& b) {
    return a.at.r != b.at.r ? a.at.r < b.at.r : a.at.q < b.at.q;
}

}  // namespace

NearArea nearArea(const CanonicalFields& form, const std::vector<CellCode>& cells) {
    NearArea area;
    AxialBounds bounds;
    for (std::int32_t row = 0; row < form.canonicalHeight; ++row) {
        for (std::int32_t column = 0; column < form.canonicalWidth; ++column) {
            const CellCode code =
                cells[static_cast<std::size_t>(hex::cellIndex(column, row, form.canonicalWidth))];
            if (!isOpen(code)) continue;
            const AreaCell cell{axialCell(column, row),
                                static_cast<CellCode>(code & (BOX_BIT | GOAL_BIT))};
            area.cells.push_back(cell);
            area.boxes += hasBox(code) ? 1 : 0;
            area.goals += hasGoal(code) ? 1 : 0;
            bounds.include(cell.at);
        }
    }
    if (!area.cells.empty()) {
        area.widths = {bounds.maxR - bounds.minR, bounds.maxQ - bounds.minQ,
                       bounds.maxS - bounds.minS};
        std::sort(area.widths.begin(), area.widths.end());
    }
    return area;
}

AxialPoint canonicalPlayer(const CanonicalFields& form) {
    const hex::CellPosition at = hex::cellPosition(form.canonicalPlayerCell, form.canonicalWidth);
    return axialCell(at.column, at.row);
}

std::string areaKey(const NearArea& area, CellView view) {
    std::string best;
    std::vector<AreaCell> turned(area.cells.size());
    std::string key;
    for (const Symmetry symmetry : ALL_SYMMETRIES) {
        for (std::size_t i = 0; i < area.cells.size(); ++i) {
            turned[i] = {symmetry.apply(area.cells[i].at),
                         viewedContents(area.cells[i].contents, view)};
        }
        const AxialBounds bounds = boundsOf(turned);
        std::sort(turned.begin(), turned.end(), rowMajor);
        key.clear();
        for (const AreaCell& cell : turned) {
            // Offsets from the corner fit 16 bits: an area is at most a few
            // thousand cells across.
            for (const std::int32_t v : {cell.at.r - bounds.minR, cell.at.q - bounds.minQ}) {
                key.push_back(static_cast<char>(v & 0xFF));
                key.push_back(static_cast<char>((v >> 8) & 0xFF));
            }
            key.push_back(static_cast<char>(cell.contents));
        }
        if (best.empty() || key < best) best = key;
    }
    return best;
}

void PlacementSearch::drawA(const NearArea& a, std::int32_t pad) {
    const AxialBounds bounds = boundsOf(a.cells);
    gridOrigin_ = {bounds.minQ - pad, bounds.minR - pad};
    gridWidth_ = bounds.maxQ - bounds.minQ + 1 + 2 * pad;
    const std::int32_t height = bounds.maxR - bounds.minR + 1 + 2 * pad;
    gridA_.assign(static_cast<std::size_t>(gridWidth_) * static_cast<std::size_t>(height), WALL);
    for (const AreaCell& cell : a.cells) {
        gridA_[static_cast<std::size_t>((cell.at.r - gridOrigin_.r) * gridWidth_ +
                                        (cell.at.q - gridOrigin_.q))] = cell.contents;
    }
}

// The differing cells at one offset, or limit + 1 once past the limit.
std::int32_t PlacementSearch::countAt(const std::vector<AreaCell>& placed, AxialPoint offset,
                                      std::int32_t openA, std::int32_t limit) const {
    const auto size = static_cast<std::int32_t>(placed.size());
    // A's cells that no cell of B can cover differ whatever happens.
    std::int32_t differing = std::max(0, openA - size);
    std::int32_t matched = 0;
    const std::int32_t shift = (offset.r - gridOrigin_.r) * gridWidth_ + (offset.q - gridOrigin_.q);
    for (const AreaCell& cell : placed) {
        const std::uint8_t underA =
            gridA_[static_cast<std::size_t>(cell.at.r * gridWidth_ + cell.at.q + shift)];
        if (underA == WALL) {
            ++differing;
        } else {
            ++matched;
            if (underA != cell.contents) ++differing;
        }
        if (differing > limit) return limit + 1;
    }
    // The first term counted A's uncovered cells in advance; count the rest.
    differing += openA - matched - std::max(0, openA - size);
    return std::min(differing, limit + 1);
}

bool PlacementSearch::closest(const NearArea& a, const NearArea& b, std::int32_t limit,
                              CellView view, ClosestPlacement& found) {
    if (a.cells.empty() || b.cells.empty() || limit < 0) return false;
    drawA(a, limit);
    if (view == CellView::Board) {
        for (std::uint8_t& cell : gridA_) cell = cell == WALL ? WALL : 0;
    }
    const AxialBounds boundsA = boundsOf(a.cells);
    // Placements at most this far apart are still of interest: at first the
    // limit, then one less than the best found.
    std::int32_t within = limit;
    bool any = false;
    placed_.resize(b.cells.size());
    for (const Symmetry symmetry : ALL_SYMMETRIES) {
        for (std::size_t i = 0; i < b.cells.size(); ++i) {
            placed_[i] = {symmetry.apply(b.cells[i].at), viewedContents(b.cells[i].contents, view)};
        }
        const AxialBounds boundsB = boundsOf(placed_);
        const std::int32_t baseR = boundsA.minR - boundsB.minR;
        const std::int32_t baseQ = boundsA.minQ - boundsB.minQ;
        for (std::int32_t dr = baseR - within; dr <= baseR + within; ++dr) {
            const std::int32_t apartR =
                endsApart(boundsA.minR, boundsA.maxR, boundsB.minR + dr, boundsB.maxR + dr);
            if (apartR > within) continue;
            for (std::int32_t dq = baseQ - within; dq <= baseQ + within; ++dq) {
                const std::int32_t apartQ =
                    endsApart(boundsA.minQ, boundsA.maxQ, boundsB.minQ + dq, boundsB.maxQ + dq);
                const std::int32_t apartS = endsApart(
                    boundsA.minS, boundsA.maxS, boundsB.minS - dq - dr, boundsB.maxS - dq - dr);
                if (apartQ > within || apartS > within) continue;
                ++compared_;
                const std::int32_t count = countAt(placed_, {dq, dr}, a.open(), within);
                if (count > within) continue;
                found.placement = {symmetry, {dq, dr}};
                any = true;
                within = count - 1;
                if (within < 0) break;
            }
            if (within < 0) break;
        }
        if (within < 0) break;
    }
    if (any) found.differences = compareAt(a, b, found.placement, view);
    return any;
}

CellDifferences compareAt(const NearArea& a, const NearArea& b, const Placement& placement,
                          CellView view, std::vector<AxialPoint>* marks) {
    std::vector<AreaCell> sortedA(a.cells.begin(), a.cells.end());
    std::sort(sortedA.begin(), sortedA.end(), rowMajor);
    std::vector<bool> covered(sortedA.size(), false);
    CellDifferences differences;
    for (const AreaCell& cell : b.cells) {
        const AxialPoint turned = placement.symmetry.apply(cell.at);
        const AreaCell at{{turned.q + placement.offset.q, turned.r + placement.offset.r},
                          viewedContents(cell.contents, view)};
        const auto match = std::lower_bound(sortedA.begin(), sortedA.end(), at, rowMajor);
        if (match == sortedA.end() || match->at != at.at) {
            ++differences.walls;
            if (marks != nullptr) marks->push_back(at.at);
            continue;
        }
        covered[static_cast<std::size_t>(match - sortedA.begin())] = true;
        const CellCode contentsA = contentsOfA(match->contents, view);
        if (contentsA == at.contents) continue;
        if (((contentsA ^ at.contents) & BOX_BIT) != 0) {
            ++differences.boxes;
        } else {
            ++differences.goals;
        }
        if (marks != nullptr) marks->push_back(at.at);
    }
    for (std::size_t i = 0; i < sortedA.size(); ++i) {
        if (covered[i]) continue;
        ++differences.walls;
        if (marks != nullptr) marks->push_back(sortedA[i].at);
    }
    return differences;
}

}  // namespace krovane
