/*
 * Finds the placements that lay one board exactly onto another, composes and inverts placements,
 * and counts how two areas differ at a given one. The board search and the count both put B's
 * cells through the placement and look each up among A's with indexOfCell, where a negative index
 * means A has no open cell there. Nothing is kept between calls.
 */
#include "near/placement.h"

namespace krovane::near {

std::vector<AreaPlacement> boardPlacements(const NearArea& a, const NearArea& b, bool firstOnly) {
    std::vector<AreaPlacement> found;
    // No placement lays two cells on one, so with equal counts B's cells all landing on A's makes
    // the boards equal; without this test a B that merely fits inside A would pass.
    if (a.cells.size() != b.cells.size() || a.cells.empty()) return found;
    for (const canonical::Symmetry symmetry : canonical::ALL_SYMMETRIES) {
        // The turned cells' first, row by row, must lie on A's first; that
        // fixes the shift, and every other cell is looked up in A's (which
        // lie row by row), so a wrong symmetry fails at its first stray cell.
        canonical::AxialPoint first = symmetry.apply(b.cells[0].at());
        for (const AreaCell& cell : b.cells) {
            const canonical::AxialPoint p = symmetry.apply(cell.at());
            if (p.r < first.r || (p.r == first.r && p.q < first.q)) first = p;
        }
        const AreaPlacement placement{symmetry,
                                      {a.cells[0].at().q - first.q, a.cells[0].at().r - first.r}};
        bool equal = true;
        for (std::size_t i = 0; i < b.cells.size() && equal; ++i) {
            equal = indexOfCell(a, placement.apply(b.cells[i].at())) >= 0;
        }
        if (!equal) continue;
        found.push_back(placement);
        if (firstOnly) break;
    }
    return found;
}

AreaPlacement composePlacements(const AreaPlacement& second, const AreaPlacement& first) {
    // S2(S1 p + o1) + o2 = S2 S1 p + S2 o1 + o2, so the first offset is turned too.
    const canonical::AxialPoint moved = second.symmetry.apply(first.offset);
    return {second.symmetry.after(first.symmetry),
            {moved.q + second.offset.q, moved.r + second.offset.r}};
}

AreaPlacement inversePlacement(const AreaPlacement& placement) {
    const canonical::Symmetry inverse = placement.symmetry.inverse();
    // Solving p' = S p + o for p gives S⁻¹ p' - S⁻¹ o.
    const canonical::AxialPoint back = inverse.apply(placement.offset);
    return {inverse, {-back.q, -back.r}};
}

CellDifferences compareAt(const NearArea& a, const NearArea& b, const AreaPlacement& placement,
                          CellView view, std::vector<canonical::AxialPoint>* marks) {
    // A's cells lie row by row already, as nearArea lists them.
    const std::vector<AreaCell>& cellsA = a.cells;
    std::vector<bool> covered(cellsA.size(), false);
    CellDifferences differences;
    for (const AreaCell& cell : b.cells) {
        const AreaCell at{placement.apply(cell.at()), viewedContents(cell.contents(), view)};
        const std::int32_t match = indexOfCell(a, at.at());
        if (match < 0) {
            ++differences.walls;
            if (marks != nullptr) marks->push_back(at.at());
            continue;
        }
        covered[static_cast<std::size_t>(match)] = true;
        const collection::CellCode contentsA =
            viewedContentsOfA(cellsA[static_cast<std::size_t>(match)].contents(), view);
        if (contentsA == at.contents()) continue;
        // The box is tested first, so a cell that differs in both box and goal counts once, as a
        // box.
        if (((contentsA ^ at.contents()) & collection::BOX_BIT) != 0) {
            ++differences.boxes;
        } else {
            ++differences.goals;
        }
        if (marks != nullptr) marks->push_back(at.at());
    }
    // With 10 open cells in A, 9 in B and 8 shared, walls ends at 1 + 2 = 3.
    for (std::size_t i = 0; i < cellsA.size(); ++i) {
        if (covered[i]) continue;
        ++differences.walls;
        if (marks != nullptr) marks->push_back(cellsA[i].at());
    }
    return differences;
}

}  // namespace krovane::near
