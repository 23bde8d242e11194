#include "near/area.h"

#include <algorithm>
#include <climits>

namespace krovane::near {

namespace {

// An area's extent along the three axes: r, q and s = -q - r.
struct AxialBounds {
    std::int32_t minR = INT32_MAX, maxR = INT32_MIN;
    std::int32_t minQ = INT32_MAX, maxQ = INT32_MIN;
    std::int32_t minS = INT32_MAX, maxS = INT32_MIN;

    void include(canonical::AxialPoint p) {
        minR = std::min(minR, p.r), maxR = std::max(maxR, p.r);
        minQ = std::min(minQ, p.q), maxQ = std::max(maxQ, p.q);
        const std::int32_t s = -p.q - p.r;
        minS = std::min(minS, s), maxS = std::max(maxS, s);
    }
};

// The grid's open cells into the area, row by row, with its boxes and
// goals counted; returns their extent.
AxialBounds listOpenCells(const canonical::CanonicalFields& form,
                          std::span<const collection::CellCode> cells, NearArea& area) {
    area.cells.clear();
    area.boxes = area.goals = 0;
    // Room for exactly the open cells, so that a new area is allocated once
    // and holds no slack.
    area.cells.reserve(static_cast<std::size_t>(
        std::count_if(cells.begin(), cells.end(),
                      [](collection::CellCode code) { return collection::isOpen(code); })));
    AxialBounds bounds;
    for (std::int32_t row = 0; row < form.canonicalHeight; ++row) {
        for (std::int32_t column = 0; column < form.canonicalWidth; ++column) {
            const collection::CellCode code = cells[static_cast<std::size_t>(
                canonical::hex::cellIndex(column, row, form.canonicalWidth))];
            if (!collection::isOpen(code)) continue;
            const AreaCell cell{canonical::axialCell(column, row),
                                static_cast<collection::CellCode>(
                                    code & (collection::BOX_BIT | collection::GOAL_BIT))};
            area.cells.push_back(cell);
            area.boxes += collection::hasBox(code) ? 1 : 0;
            area.goals += collection::hasGoal(code) ? 1 : 0;
            bounds.include(cell.at());
        }
    }
    return bounds;
}

// The open cells line by line along each axis, from the first line of
// `bounds`, each axis' fewest and its width.
void countLines(const AxialBounds& bounds, NearArea& area) {
    const std::int32_t firsts[3] = {bounds.minQ, bounds.minR, bounds.minS};
    const std::int32_t lasts[3] = {bounds.maxQ, bounds.maxR, bounds.maxS};
    std::size_t total = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        AxisLines& lines = area.lines[axis];
        lines.first = firsts[axis];
        lines.length = lasts[axis] - firsts[axis] + 1;
        lines.start = static_cast<std::uint32_t>(total);
        total += lines.padded();
    }
    area.lineCounts.assign(total, 0);
    for (std::int32_t axis = 0; axis < 3; ++axis) {
        AxisLines& lines = area.lines[static_cast<std::size_t>(axis)];
        std::int16_t* counts = area.lineCounts.data() + lines.start;
        for (const AreaCell& cell : area.cells) {
            ++counts[canonical::axisValue(cell.at(), axis) - lines.first];
        }
        lines.least = *std::min_element(counts, counts + lines.length);
        area.widths[static_cast<std::size_t>(axis)] = lasts[axis] - firsts[axis];
    }
}

// The eight largest of `counts`, largest first, each at most 255.
template <typename Count>
NearArea::LargestLines largestOf(std::span<const Count> counts) {
    NearArea::LargestLines largest{};
    for (const Count count : counts) {
        // Insert into the descending list, dropping the smallest.
        auto value = static_cast<std::uint8_t>(std::min<std::int32_t>(count, 255));
        for (std::uint8_t& slot : largest) {
            if (value > slot) std::swap(value, slot);
        }
    }
    return largest;
}

// Each axis' largest counts of open cells and, when `contents`, of boxes
// and goals (else zeros); the boxes and goals are counted line by line on
// the stack for areas of common sizes.
void findLargestLines(NearArea& area, bool contents) {
    constexpr std::size_t STACK_LINES = 128;
    std::array<std::int32_t, 2 * STACK_LINES> stackLines;
    std::vector<std::int32_t> heapLines;
    for (std::int32_t axis = 0; axis < 3; ++axis) {
        const auto at = static_cast<std::size_t>(axis);
        const AxisLines& lines = area.lines[at];
        const auto n = static_cast<std::size_t>(lines.length);
        area.largestLines[0][at] =
            largestOf(std::span<const std::int16_t>(area.lineCounts.data() + lines.start, n));
        area.largestLines[1][at] = area.largestLines[2][at] = {};
        if (!contents) continue;
        if (n > STACK_LINES) heapLines.resize(2 * n);
        std::int32_t* const boxLines = n > STACK_LINES ? heapLines.data() : stackLines.data();
        std::int32_t* const goalLines = boxLines + n;
        std::fill(boxLines, boxLines + 2 * n, 0);
        for (const AreaCell& cell : area.cells) {
            const auto line =
                static_cast<std::size_t>(canonical::axisValue(cell.at(), axis) - lines.first);
            boxLines[line] += collection::hasBox(cell.contents()) ? 1 : 0;
            goalLines[line] += collection::hasGoal(cell.contents()) ? 1 : 0;
        }
        area.largestLines[1][at] = largestOf(std::span<const std::int32_t>(boxLines, n));
        area.largestLines[2][at] = largestOf(std::span<const std::int32_t>(goalLines, n));
    }
}

bool rowMajor(const AreaCell& a, const AreaCell& b) {
    return a.at().r != b.at().r ? a.at().r < b.at().r : a.at().q < b.at().q;
}

}  // namespace

NearArea nearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells) {
    NearArea area;
    fillNearArea(form, cells, area);
    return area;
}

void fillNearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells, NearArea& area, bool largestLines) {
    area.widths = {};
    const AxialBounds bounds = listOpenCells(form, cells, area);
    if (!area.cells.empty()) {
        countLines(bounds, area);
        findLargestLines(area, largestLines);
    }
    std::sort(area.widths.begin(), area.widths.end());
}

canonical::AxialPoint canonicalPlayer(const canonical::CanonicalFields& form) {
    const canonical::hex::CellPosition at =
        canonical::hex::cellPosition(form.canonicalPlayerCell, form.canonicalWidth);
    return canonical::axialCell(at.column, at.row);
}

std::int32_t indexOfCell(const NearArea& area, canonical::AxialPoint p) {
    const AreaCell cell{p, 0};
    const auto at = std::lower_bound(area.cells.begin(), area.cells.end(), cell, rowMajor);
    return at != area.cells.end() && at->at() == cell.at()
               ? static_cast<std::int32_t>(at - area.cells.begin())
               : -1;
}

}  // namespace krovane::near
