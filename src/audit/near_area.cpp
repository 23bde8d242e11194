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

// A lower bound on the cells that differ: on every line across one axis,
// the difference of the two areas' open counts. B's lines are seen through
// `negate` and moved by `shift`; stops counting once past `limit`.
std::int32_t linesApart(const AxisLines& a, const AxisLines& b, bool negate, std::int32_t shift,
                        std::int32_t limit) {
    const std::int32_t firstB = (negate ? -b.last() : b.first) + shift;
    const std::int32_t lastB = (negate ? -b.first : b.last()) + shift;
    const auto countB = [&](std::int32_t line) {
        if (line < firstB || line > lastB) return 0;
        const std::int32_t source = negate ? -(line - shift) : line - shift;
        return b.counts[static_cast<std::size_t>(source - b.first)];
    };
    std::int32_t apart = 0;
    for (std::int32_t line = std::min(a.first, firstB); line <= std::max(a.last(), lastB); ++line) {
        const std::int32_t countA = line < a.first || line > a.last()
                                        ? 0
                                        : a.counts[static_cast<std::size_t>(line - a.first)];
        apart += std::abs(countA - countB(line));
        if (apart > limit) break;
    }
    return apart;
}

CellCode contentsOfA(CellCode contents, CellView view) {
    return view == CellView::Board ? 0 : contents;
}

bool rowMajor(const AreaCell& a, const AreaCell& b) {
    return a.at.r != b.at.r ? a.at.r < b.at.r : a.at.q < b.at.q;
}

}  // namespace

NearArea nearArea(const CanonicalFields& form, std::span<const CellCode> cells) {
    NearArea area;
    fillNearArea(form, cells, area);
    return area;
}

void fillNearArea(const CanonicalFields& form, std::span<const CellCode> cells, NearArea& area,
                  bool largestLines) {
    area.cells.clear();
    area.boxes = area.goals = 0;
    area.widths = {};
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
        std::vector<std::int32_t> contentLines;
        const std::int32_t firsts[3] = {bounds.minQ, bounds.minR, bounds.minS};
        const std::int32_t lasts[3] = {bounds.maxQ, bounds.maxR, bounds.maxS};
        for (std::int32_t axis = 0; axis < 3; ++axis) {
            AxisLines& lines = area.lines[static_cast<std::size_t>(axis)];
            lines.first = firsts[axis];
            lines.counts.assign(static_cast<std::size_t>(lasts[axis] - firsts[axis] + 1), 0);
            for (const AreaCell& cell : area.cells) {
                ++lines.counts[static_cast<std::size_t>(axisValue(cell.at, axis) - lines.first)];
            }
            area.widths[static_cast<std::size_t>(axis)] = lasts[axis] - firsts[axis];
            if (!largestLines) continue;
            // Boxes and goals line by line, for their largest counts too.
            const std::size_t n = lines.counts.size();
            contentLines.assign(2 * n, 0);  // boxes, then goals
            for (const AreaCell& cell : area.cells) {
                const auto line = static_cast<std::size_t>(axisValue(cell.at, axis) - lines.first);
                contentLines[line] += hasBox(cell.contents) ? 1 : 0;
                contentLines[n + line] += hasGoal(cell.contents) ? 1 : 0;
            }
            const std::span<const std::int32_t> kinds[3] = {
                lines.counts, {contentLines.data(), n}, {contentLines.data() + n, n}};
            for (std::size_t kind = 0; kind < 3; ++kind) {
                NearArea::LargestLines& largest =
                    area.largestLines[kind][static_cast<std::size_t>(axis)];
                largest.fill(0);
                for (const std::int32_t count : kinds[kind]) {
                    // Insert into the descending list, dropping the smallest.
                    auto value = static_cast<std::uint8_t>(std::min(count, 255));
                    for (std::uint8_t& slot : largest) {
                        if (value > slot) std::swap(value, slot);
                    }
                }
            }
        }
    }
    std::sort(area.widths.begin(), area.widths.end());
}

bool linesMayMatch(const NearArea& a, const NearArea& b, std::int32_t limit) {
    static constexpr std::size_t PAIRINGS[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    // apart[i][j]: A's axis i against B's axis j, the worst of the kinds so
    // far. Open cells first: they rule most pairs out on their own.
    std::int32_t apart[3][3] = {};
    for (std::size_t kind = 0; kind < 3; ++kind) {
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j) {
                if (apart[i][j] > limit) continue;
                const NearArea::LargestLines& x = a.largestLines[kind][i];
                const NearArea::LargestLines& y = b.largestLines[kind][j];
                std::int32_t sum = 0;
                for (std::size_t k = 0; k < x.size() && sum <= limit; ++k) {
                    sum += std::abs(static_cast<std::int32_t>(x[k]) - y[k]);
                }
                apart[i][j] = std::max(apart[i][j], sum);
            }
        }
        // Some one-to-one pairing of the axes keeps every pair within the
        // limit, or none will.
        bool some = false;
        for (const auto& to : PAIRINGS) {
            some = some || (apart[0][to[0]] <= limit && apart[1][to[1]] <= limit &&
                            apart[2][to[2]] <= limit);
        }
        if (!some) return false;
    }
    return true;
}

AxialPoint canonicalPlayer(const CanonicalFields& form) {
    const hex::CellPosition at = hex::cellPosition(form.canonicalPlayerCell, form.canonicalWidth);
    return axialCell(at.column, at.row);
}

std::string areaKey(const NearArea& area, CellView view) {
    // Each orientation drawn in its bounding box (rows along r, columns
    // along q), one byte per cell: 0 where not open, else 1 + its contents;
    // the box's height and width lead, big-endian, so that the smallest key
    // has the smallest box and larger boxes need not be drawn.
    std::string best, key;
    for (const Symmetry symmetry : ALL_SYMMETRIES) {
        const std::array<AxisImage, 3> image = axisImages(symmetry);
        const AxisLines& q = area.lines[static_cast<std::size_t>(image[0].from)];
        const AxisLines& r = area.lines[static_cast<std::size_t>(image[1].from)];
        const auto width = static_cast<std::int32_t>(q.counts.size());
        const auto height = static_cast<std::int32_t>(r.counts.size());
        key.assign({static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                    static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)});
        if (!best.empty() && key.compare(0, 4, best, 0, 4) > 0) continue;
        const std::int32_t firstQ = image[0].negate ? -q.last() : q.first;
        const std::int32_t firstR = image[1].negate ? -r.last() : r.first;
        key.resize(4 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (const AreaCell& cell : area.cells) {
            const AxialPoint at = symmetry.apply(cell.at);
            key[4 + static_cast<std::size_t>((at.r - firstR) * width + (at.q - firstQ))] =
                static_cast<char>(1 + (viewedContents(cell.contents, view) >> 5));
        }
        if (best.empty() || key < best) best.swap(key);
    }
    return best;
}

void PlacementSearch::setA(const NearArea& a, std::int32_t limit, CellView view) {
    a_ = &a;
    limit_ = limit;
    view_ = view;
    // Padded by the limit: every placement within it lies inside.
    const std::int32_t pad = std::max(limit, 0);
    const AxisLines& q = a.lines[0];
    const AxisLines& r = a.lines[1];
    gridOrigin_ = {q.first - pad, r.first - pad};
    gridWidth_ = static_cast<std::int32_t>(q.counts.size()) + 2 * pad;
    const std::int32_t height = static_cast<std::int32_t>(r.counts.size()) + 2 * pad;
    gridA_.assign(static_cast<std::size_t>(gridWidth_) * static_cast<std::size_t>(height), WALL);
    for (const AreaCell& cell : a.cells) {
        gridA_[static_cast<std::size_t>((cell.at.r - gridOrigin_.r) * gridWidth_ +
                                        (cell.at.q - gridOrigin_.q))] =
            contentsOfA(cell.contents, view);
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

void PlacementSearch::placeB(const NearArea& b, Symmetry symmetry) {
    placed_.resize(b.cells.size());
    for (std::size_t i = 0; i < b.cells.size(); ++i) {
        placed_[i] = {symmetry.apply(b.cells[i].at), viewedContents(b.cells[i].contents, view_)};
    }
}

bool PlacementSearch::closestTo(const NearArea& b, ClosestPlacement& found) {
    const NearArea& a = *a_;
    if (a.cells.empty() || b.cells.empty() || limit_ < 0) return false;
    // Placements at most this far apart are still of interest: at first the
    // limit, then one less than the best found.
    std::int32_t within = limit_;
    // How close each of B's axes, either way round, comes to each of A's at
    // its best shift, worked out when first asked: a symmetry is ruled out
    // when one of the axes it pairs is further apart than the limit, and
    // A's first axis alone meets all six images in the twelve symmetries.
    std::int32_t axesApart[3][3][2];
    for (auto& plane : axesApart) {
        for (auto& row : plane) row[0] = row[1] = -1;
    }
    const auto apartAt = [&](std::int32_t i, AxisImage to) {
        std::int32_t& known = axesApart[i][to.from][to.negate ? 1 : 0];
        if (known >= 0) return known;
        const AxisLines& lines = a.lines[static_cast<std::size_t>(i)];
        const AxisLines& other = b.lines[static_cast<std::size_t>(to.from)];
        known = within + 1;
        if (std::abs(static_cast<std::int32_t>(lines.counts.size()) -
                     static_cast<std::int32_t>(other.counts.size())) <= within) {
            const std::int32_t base = lines.first - (to.negate ? -other.last() : other.first);
            for (std::int32_t shift = base - within; shift <= base + within; ++shift) {
                known = std::min(known, linesApart(lines, other, to.negate, shift, within));
            }
        }
        return known;
    };
    const AxisLines& linesQ = a.lines[0];
    const AxisLines& linesR = a.lines[1];
    const AxisLines& linesS = a.lines[2];
    bool any = false;
    for (const Symmetry symmetry : ALL_SYMMETRIES) {
        const std::array<AxisImage, 3> image = axisImages(symmetry);
        if (apartAt(0, image[0]) > within || apartAt(1, image[1]) > within ||
            apartAt(2, image[2]) > within) {
            continue;
        }
        const AxisLines& q = b.lines[static_cast<std::size_t>(image[0].from)];
        const AxisLines& r = b.lines[static_cast<std::size_t>(image[1].from)];
        const AxisLines& s = b.lines[static_cast<std::size_t>(image[2].from)];
        // Shifts that line B's first lines up with A's, give or take `within`.
        const std::int32_t baseQ = linesQ.first - (image[0].negate ? -q.last() : q.first);
        const std::int32_t baseR = linesR.first - (image[1].negate ? -r.last() : r.first);
        bool placed = false;
        for (std::int32_t dr = baseR - within; dr <= baseR + within; ++dr) {
            if (linesApart(linesR, r, image[1].negate, dr, within) > within) continue;
            for (std::int32_t dq = baseQ - within; dq <= baseQ + within; ++dq) {
                if (linesApart(linesQ, q, image[0].negate, dq, within) > within ||
                    linesApart(linesS, s, image[2].negate, -dq - dr, within) > within) {
                    continue;
                }
                if (!placed) placeB(b, symmetry);
                placed = true;
                ++compared_;
                const std::int32_t count = countAt(placed_, {dq, dr}, a.open(), within);
                if (count > within) continue;
                if (collect_ != nullptr) {
                    collect_->push_back({{symmetry, {dq, dr}}, {count, 0, 0}});
                    continue;
                }
                found.placement = {symmetry, {dq, dr}};
                any = true;
                within = count - 1;
                if (within < 0) break;
            }
            if (within < 0) break;
        }
        if (within < 0) break;
    }
    if (any) found.differences = compareAt(a, b, found.placement, view_);
    return any;
}

std::int32_t indexOfCell(const NearArea& area, AxialPoint p) {
    const AreaCell cell{p, 0};
    const auto at = std::lower_bound(area.cells.begin(), area.cells.end(), cell, rowMajor);
    return at != area.cells.end() && at->at == cell.at
               ? static_cast<std::int32_t>(at - area.cells.begin())
               : -1;
}

std::vector<Placement> boardPlacements(const NearArea& a, const NearArea& b, bool firstOnly) {
    std::vector<Placement> found;
    if (a.cells.size() != b.cells.size() || a.cells.empty()) return found;
    for (const Symmetry symmetry : ALL_SYMMETRIES) {
        // The turned cells' first, row by row, must lie on A's first; that
        // fixes the shift, and every other cell is looked up in A's (which
        // lie row by row), so a wrong symmetry fails at its first stray cell.
        AxialPoint first = symmetry.apply(b.cells[0].at);
        for (const AreaCell& cell : b.cells) {
            const AxialPoint p = symmetry.apply(cell.at);
            if (p.r < first.r || (p.r == first.r && p.q < first.q)) first = p;
        }
        const Placement placement{symmetry, {a.cells[0].at.q - first.q, a.cells[0].at.r - first.r}};
        bool equal = true;
        for (std::size_t i = 0; i < b.cells.size() && equal; ++i) {
            equal = indexOfCell(a, placement.apply(b.cells[i].at)) >= 0;
        }
        if (!equal) continue;
        found.push_back(placement);
        if (firstOnly) break;
    }
    return found;
}

Placement composePlacements(const Placement& second, const Placement& first) {
    const AxialPoint moved = second.symmetry.apply(first.offset);
    return {second.symmetry.after(first.symmetry),
            {moved.q + second.offset.q, moved.r + second.offset.r}};
}

Placement inversePlacement(const Placement& placement) {
    const Symmetry inverse = placement.symmetry.inverse();
    const AxialPoint back = inverse.apply(placement.offset);
    return {inverse, {-back.q, -back.r}};
}

CellDifferences compareAt(const NearArea& a, const NearArea& b, const Placement& placement,
                          CellView view, std::vector<AxialPoint>* marks) {
    // A's cells lie row by row already, as nearArea lists them.
    const std::vector<AreaCell>& cellsA = a.cells;
    std::vector<bool> covered(cellsA.size(), false);
    CellDifferences differences;
    for (const AreaCell& cell : b.cells) {
        const AreaCell at{placement.apply(cell.at), viewedContents(cell.contents, view)};
        const std::int32_t match = indexOfCell(a, at.at);
        if (match < 0) {
            ++differences.walls;
            if (marks != nullptr) marks->push_back(at.at);
            continue;
        }
        covered[static_cast<std::size_t>(match)] = true;
        const CellCode contentsA =
            contentsOfA(cellsA[static_cast<std::size_t>(match)].contents, view);
        if (contentsA == at.contents) continue;
        if (((contentsA ^ at.contents) & BOX_BIT) != 0) {
            ++differences.boxes;
        } else {
            ++differences.goals;
        }
        if (marks != nullptr) marks->push_back(at.at);
    }
    for (std::size_t i = 0; i < cellsA.size(); ++i) {
        if (covered[i]) continue;
        ++differences.walls;
        if (marks != nullptr) marks->push_back(cellsA[i].at);
    }
    return differences;
}

}  // namespace krovane
