/*
 * Finds where B lies closest over A within a limit of differing cells. setA prepares A once, as a
 * padded grid and as line counts read both ways; closestTo then takes one B after another. For
 * each symmetry asked for, the line counts of the three axes rule out the whole symmetry or single
 * shifts, and only what is left is compared cell by cell in countAt. Each placement kept lowers
 * `bound_`, which tightens the later tests, unless placements are being collected. Results for a
 * pairing of axes are shared between symmetries until startB clears them.
 */
#include "near/placement_search.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "near/line_bounds.h"
#include "support/simd.h"

namespace krovane::near {

namespace {

// A cell of A's scratch grid that is not open.
constexpr std::uint8_t WALL = 0x80;

constexpr std::size_t LANES = LineProfiles::LANES;
constexpr std::size_t BYTE_LANES = LineProfiles::BYTE_LANES;

}  // namespace

void PlacementSearch::setA(const NearArea& a, std::int32_t limit, CellView view) {
    // Only the address is kept, so A must outlive the searches against it. The steps below read
    // these three fields, and profileAInBytes copies what profileA wrote, so it has to come after
    // it.
    a_ = &a;
    limit_ = limit;
    view_ = view;
    // Padded by the limit: every placement within it lies inside.
    const std::int32_t pad = std::max(limit, 0);
    drawA(pad);
    profileA(pad);
    endLines(a, limit_, endsA_);
    profileAInBytes(pad);
}

// Draws A row by row into a grid with `pad` walls on every side, so that countAt can read the cell
// under one of B's with a single index instead of a search.
void PlacementSearch::drawA(std::int32_t pad) {
    const AxisLines& q = a_->lines[0];
    const AxisLines& r = a_->lines[1];
    gridOrigin_ = {q.first - pad, r.first - pad};
    gridWidth_ = q.length + 2 * pad;
    const std::int32_t height = r.length + 2 * pad;
    gridA_.assign(static_cast<std::size_t>(gridWidth_) * static_cast<std::size_t>(height), WALL);
    for (const AreaCell& cell : a_->cells) {
        gridA_[static_cast<std::size_t>((cell.at().r - gridOrigin_.r) * gridWidth_ +
                                        (cell.at().q - gridOrigin_.q))] =
            viewedContentsOfA(cell.contents(), view_);
    }
}

void PlacementSearch::profileA(std::int32_t pad) {
    // Room enough for B's longest padded lines at the furthest shift: B has
    // at most `pad` more lines, or no symmetry is tried. Backwards, B's
    // shift adds to the two lengths' difference, so twice the pad lies on
    // either side.
    profileMargin_ = 2 * static_cast<std::size_t>(pad) + LANES;
    const std::size_t margin = profileMargin_;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto length = static_cast<std::size_t>(a_->lines[axis].length);
        const std::span<const std::int16_t> counts = a_->counts(axis);
        std::vector<std::int16_t>& forward = profileA_[axis][0];
        std::vector<std::int16_t>& backward = profileA_[axis][1];
        // The zeros around the counts stand for lines without open cells, so a B that overhangs A
        // is compared with 0 there. One margin lies before the counts and two after.
        forward.assign(3 * margin + length, 0);
        backward.assign(3 * margin + length, 0);
        for (std::size_t line = 0; line < length; ++line) {
            forward[margin + line] = counts[line];
            backward[margin + line] = counts[length - 1 - line];
        }
    }
}

void PlacementSearch::profileAInBytes(std::int32_t pad) {
    // One count above 255 on any axis turns the byte profiles off for the whole of A. They then
    // keep whatever an earlier A left, which profilesOf does not hand out while `bytesA_` is
    // false.
    bytesA_ = true;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (std::size_t line = 0; line < static_cast<std::size_t>(a_->lines[axis].length);
             ++line) {
            bytesA_ = bytesA_ && a_->counts(axis)[line] <= UINT8_MAX;
        }
    }
    if (!bytesA_) return;
    byteMargin_ = 2 * static_cast<std::size_t>(pad) + BYTE_LANES;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto length = static_cast<std::size_t>(a_->lines[axis].length);
        for (std::size_t way = 0; way < 2; ++way) {
            const std::vector<std::int16_t>& counts = profileA_[axis][way];
            std::vector<std::uint8_t>& bytes = byteProfileA_[axis][way];
            bytes.assign(3 * byteMargin_ + length, 0);
            for (std::size_t line = 0; line < length; ++line) {
                bytes[byteMargin_ + line] =
                    static_cast<std::uint8_t>(counts[profileMargin_ + line]);
            }
        }
    }
}

// Bit k of `symmetries` admits symmetry k. Returns whether a placement within the limit was found,
// and leaves `found` untouched if not. When placements are collected instead, the result stays
// false, since keep then never sets `found_`.
bool PlacementSearch::closestTo(const NearArea& b, ClosestPlacement& found,
                                std::uint16_t symmetries) {
    if (a_->cells.empty() || b.cells.empty() || limit_ < 0) return false;
    startB(b);
    // An exact match has count 0 and sets the bound to -1, which ends the search: nothing can be
    // closer.
    for (std::size_t k = 0; k < canonical::ALL_SYMMETRIES.size() && bound_ >= 0; ++k) {
        if ((symmetries >> k & 1u) != 0) trySymmetry(k, found);
    }
    b_ = nullptr;
    // The search counts only a total, so the split into walls, boxes and goals is worked out once,
    // for the winner.
    if (found_) found.differences = compareAt(*a_, b, found.placement, view_);
    return found_;
}

void PlacementSearch::startB(const NearArea& b) {
    b_ = &b;
    bytesOfBMade_ = false;
    endLines(b, limit_, endsB_);
    bound_ = limit_;
    found_ = false;
    largestApartByAxes(a_->largestLines[0], b.largestLines[0], largestApart_);
    // -1 marks a pairing not yet worked out. Along with `tabled_` this has to be cleared for every
    // B, or the last one's distances would be taken for this one's.
    for (auto& byAxis : leastApart_) {
        for (auto& byWay : byAxis) byWay = {-1, -1};
    }
    tabled_ = 0;
}

void PlacementSearch::trySymmetry(std::size_t k, ClosestPlacement& found) {
    const std::array<canonical::AxisImage, 3>& image = canonical::ALL_AXIS_IMAGES[k];
    // A's first axis alone meets all six images in the twelve symmetries.
    if (leastApart(0, image[0]) > bound_ || leastApart(1, image[1]) > bound_ ||
        leastApart(2, image[2]) > bound_) {
        return;
    }
    symmetry_ = canonical::ALL_SYMMETRIES[k];
    image_ = image;
    // Tables are made only for symmetries that passed the test on all three axes, as leastApart
    // alone settles the others.
    for (std::size_t axis = 0; axis < 3; ++axis) {
        apart_[axis] = &apartByShift(static_cast<std::int32_t>(axis), image[axis]);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const AxisLines& lines = b_->lines[static_cast<std::size_t>(image[axis].from)];
        base_[axis] = a_->lines[axis].first - (image[axis].negate ? -lines.last() : lines.first);
    }
    findCloseShifts();
    placeAtCloseShifts(found);
}

// The fewest differences the line counts allow at any shift when B's axis `to` lies on A's
// `axisA`, capped at reach() + 1. It is measured against the reach and not the shrinking `bound_`,
// so it stays valid for later symmetries: twelve of them ask for 36 pairings, but only 3 * 3 * 2 =
// 18 differ.
std::int32_t PlacementSearch::leastApart(std::int32_t axisA, canonical::AxisImage to) {
    std::int32_t& known = leastApart_[static_cast<std::size_t>(axisA)]
                                     [static_cast<std::size_t>(to.from)][to.negate ? 1 : 0];
    if (known >= 0) return known;
    // `known` refers to the stored entry, so the early returns below also leave their answer
    // behind for the next symmetry.
    known = reach() + 1;
    if (std::abs(a_->lines[static_cast<std::size_t>(axisA)].length -
                 b_->lines[static_cast<std::size_t>(to.from)].length) > reach() ||
        largestApart_[axisA][to.from] > reach()) {
        return known;
    }
    const LineProfiles profiles = profilesOf(axisA, to);
    const ShiftRange shifts = profiles.within(reach(), reach());
    if (shifts.first > shifts.last) return known;
    countShifts(profiles, shifts);
    known = profiles.apartOver(shifts, reach() + 1, nullptr);
    return known;
}

// The same distances as in leastApart, but one for each shift from -reach() to reach(): a reach of
// 3 gives 7 entries. Shifts that are not compared keep reach() + 1, which no bound lets through.
const std::vector<std::int32_t>& PlacementSearch::apartByShift(std::int32_t axisA,
                                                               canonical::AxisImage to) {
    const std::size_t pairing = pairingOf(axisA, to);
    std::vector<std::int32_t>& apart = imageApart_[pairing];
    if ((tabled_ >> pairing & 1u) != 0) return apart;
    tabled_ |= 1u << pairing;
    apart.assign(2 * static_cast<std::size_t>(reach()) + 1, reach() + 1);
    // An empty range, first after last, so that findCloseShifts visits nothing if the next test
    // returns.
    tabledShifts_[pairing] = {1, 0};
    // Beyond saving work, this ensures a shift range that is not empty, as leastApart gives
    // reach() + 1 for an empty one; the write at `shifts.first` relies on it.
    if (leastApart(axisA, to) > reach()) return apart;
    const LineProfiles profiles = profilesOf(axisA, to);
    const ShiftRange shifts = profiles.within(reach(), reach());
    tabledShifts_[pairing] = shifts;
    profiles.apartOver(shifts, reach() + 1, &apart[slot(shifts.first)]);
    return apart;
}

void PlacementSearch::findCloseShifts() {
    // Two axes are enough, since shifts along q and r fix the whole translation. The lists come
    // out ascending, which placeAtCloseShifts uses to stop early.
    for (std::size_t axis = 0; axis < 2; ++axis) {
        closeShifts_[axis].clear();
        const ShiftRange compared =
            tabledShifts_[pairingOf(static_cast<std::int32_t>(axis), image_[axis])];
        const std::vector<std::int32_t>& apart = *apart_[axis];
        for (std::int32_t shift = std::max(-bound_, compared.first);
             shift <= std::min(bound_, compared.last); ++shift) {
            if (apart[slot(shift)] <= bound_) closeShifts_[axis].push_back(shift);
        }
    }
}

void PlacementSearch::placeAtCloseShifts(ClosestPlacement& found) {
    const std::vector<std::int32_t>& apartQ = *apart_[0];
    const std::vector<std::int32_t>& apartR = *apart_[1];
    bool laying = false;
    for (const std::int32_t shiftR : closeShifts_[1]) {
        // The lists were made with the bound at the start of this symmetry, and keep may have
        // lowered it since, so each shift is tested again.
        if (shiftR < -bound_ || shiftR > bound_ || apartR[slot(shiftR)] > bound_) continue;
        const std::int32_t dr = base_[1] + shiftR;
        for (const std::int32_t shiftQ : closeShifts_[0]) {
            if (shiftQ > bound_) break;
            const std::int32_t dq = base_[0] + shiftQ;
            // The third coordinate is -q - r, so it moves by -dq - dr. With dq = 3, dr = 1 and a
            // base of -3 its shift is -4 + 3 = -1.
            if (shiftQ < -bound_ || apartQ[slot(shiftQ)] > bound_ ||
                apartAlongS(-dq - dr - base_[2]) > bound_) {
                continue;
            }
            // Laid cells depend on the symmetry but not on the offset, so they are reset once a
            // symmetry, and only if some placement gets this far.
            if (!laying) startLaying();
            laying = true;
            if (statistics_ != nullptr) ++statistics_->placementsCompared;
            const std::int32_t count = countAt({dq, dr}, a_->open(), bound_);
            if (count > bound_) continue;
            keep({dq, dr}, count, found);
            if (bound_ < 0) return;
        }
    }
}

std::int32_t PlacementSearch::apartAlongS(std::int32_t shift) const {
    // Further out, B's lines overhang A's by more than the reach.
    if (shift >= -reach() && shift <= reach()) return (*apart_[2])[slot(shift)];
    // linesApart is given the offset itself rather than the shift from the base, hence the base
    // added back.
    return linesApart(*a_, 2, *b_, static_cast<std::size_t>(image_[2].from), image_[2].negate,
                      shift + base_[2], bound_);
}

void PlacementSearch::keep(canonical::AxialPoint offset, std::int32_t count,
                           ClosestPlacement& found) {
    if (collect_ != nullptr) {
        // While collecting, the bound stays as it is, so every placement within it is listed. The
        // total is put in `walls`, not split by kind.
        collect_->push_back({{symmetry_, offset}, {count, 0, 0}});
        return;
    }
    found.placement = {symmetry_, offset};
    found_ = true;
    // A later placement must be strictly closer, so of equal ones the first found stays.
    bound_ = count - 1;
}

LineProfiles PlacementSearch::profilesOf(std::int32_t axisA, canonical::AxisImage to) {
    const AxisLines& lines = a_->lines[static_cast<std::size_t>(axisA)];
    const AxisLines& other = b_->lines[static_cast<std::size_t>(to.from)];
    const std::int16_t* a =
        profileA_[static_cast<std::size_t>(axisA)][to.negate ? 1 : 0].data() + profileMargin_;
    // B's line k lies on A's line shift + (lengthB - 1 - k) when B is
    // reversed, which is A's line (lengthA - lengthB - shift) + k backwards.
    const std::span<const std::int16_t> b = b_->counts(static_cast<std::size_t>(to.from));
    // B's lines fit in bytes when its largest does (held capped at 255, so
    // a line of exactly 255 takes the wider path). Up to sixteen lines are
    // packed straight from B's counts where they are compared.
    const bool inBytes =
        bytesA_ && b_->largestLines[0][static_cast<std::size_t>(to.from)][0] < UINT8_MAX;
    const bool packedThere = KROVANE_SSE2 && other.length <= static_cast<std::int32_t>(BYTE_LANES);
    const std::uint8_t* bBytes =
        inBytes && !packedThere ? bytesOfB(static_cast<std::size_t>(to.from)) : nullptr;
    const std::uint8_t* aBytes =
        inBytes
            ? byteProfileA_[static_cast<std::size_t>(axisA)][to.negate ? 1 : 0].data() + byteMargin_
            : nullptr;
    return {a,
            b.data(),
            b.size(),
            to.negate ? lines.length - other.length : 0,
            to.negate ? -1 : 1,
            a_->open(),
            aBytes,
            bBytes,
            aBytes == nullptr ? 0 : LineProfiles::bytesFor(other.length),
            lines.length,
            other.length,
            b_->open(),
            lines.least,
            other.least,
            {endsA_[static_cast<std::size_t>(axisA)][to.negate ? 1 : 0],
             endsA_[static_cast<std::size_t>(axisA)][to.negate ? 0 : 1]},
            endsB_[static_cast<std::size_t>(to.from)]};
}

// Packs all three axes into one buffer at the first request for a B. The buffer gets its full size
// before a pointer is given out, so pointers for one axis stay valid when another is asked for.
const std::uint8_t* PlacementSearch::bytesOfB(std::size_t axis) {
    if (!bytesOfBMade_) {
        bytesOfBMade_ = true;
        const NearArea& b = *b_;
        std::size_t total = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            byteStartB_[k] = total;
            total += LineProfiles::bytesFor(b.lines[k].length);
        }
        byteCountsB_.resize(total);
        for (std::size_t k = 0; k < 3; ++k) {
            countsInBytes(b.counts(k), b.lines[k].length, byteCountsB_.data() + byteStartB_[k]);
        }
    }
    return byteCountsB_.data() + byteStartB_[axis];
}

// Called from leastApart alone, so a pairing's shifts are counted once although apartByShift goes
// over them again. The range includes both ends: -2 to 3 is 6 shifts.
void PlacementSearch::countShifts(const LineProfiles& profiles, ShiftRange shifts) const {
    if (statistics_ == nullptr) return;
    const auto count = static_cast<std::uint64_t>(shifts.last - shifts.first + 1);
    (profiles.inBytes() ? statistics_->shiftsInBytes : statistics_->shiftsInTwoBytes) += count;
}

void PlacementSearch::endLines(const NearArea& area, std::int32_t limit, EndLines& ends) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
        ends[axis] = endLinesWithin(area, axis, limit);
        // Where all of an end's lines stay within the limit, no shift
        // uncovers too many of them.
        for (std::int32_t& lines : ends[axis]) {
            if (lines == area.lines[axis].length) lines = EVERY_LINE;
        }
    }
}

// Old entries of `placed_` may stay, because countAt writes each one before it reads it.
void PlacementSearch::startLaying() {
    placed_.resize(b_->cells.size());
    laid_ = 0;
}

inline std::int32_t PlacementSearch::layCell(const AreaCell& cell) const {
    const auto coordinate = [](canonical::AxisImage to, const std::int32_t(&axes)[3]) {
        const std::int32_t value = axes[static_cast<std::size_t>(to.from)];
        return to.negate ? -value : value;
    };
    const canonical::AxialPoint p = cell.at();
    const std::int32_t axes[3] = {p.q, p.r, -p.q - p.r};
    const std::int32_t at = coordinate(image_[1], axes) * gridWidth_ + coordinate(image_[0], axes);
    // Position and contents share one number, the contents in the low two bits. This holds for
    // negative positions too: -3 with contents 2 gives -10, and -10 >> 2 is -3 while -10 & 3 is 2.
    return at * 4 + (viewedContents(cell.contents(), view_) >> 5);
}

// B's cells are laid as the count first reaches them: most placements are
// given up after a part of them.
std::int32_t PlacementSearch::countAt(canonical::AxialPoint offset, std::int32_t openA,
                                      std::int32_t limit) {
    const std::vector<AreaCell>& cells = b_->cells;
    const auto size = static_cast<std::int32_t>(cells.size());
    // A's cells that no cell of B can cover differ whatever happens.
    std::int32_t differing = std::max(0, openA - size);
    std::int32_t matched = 0;
    // Turns a laid position into a grid index for this offset. The index is not checked, so the
    // offset must keep B within A's padding.
    const std::int32_t shift = (offset.r - gridOrigin_.r) * gridWidth_ + (offset.q - gridOrigin_.q);
    const std::uint8_t* const grid = gridA_.data();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // `laid_` marks how far earlier placements of this symmetry got. As i climbs from 0 it
        // cannot pass the mark, so every cell is laid exactly once.
        if (i == laid_) {
            placed_[i] = layCell(cells[i]);
            ++laid_;
        }
        const std::int32_t cell = placed_[i];
        const std::uint8_t underA = grid[static_cast<std::size_t>((cell >> 2) + shift)];
        if (underA == WALL) {
            ++differing;
        } else {
            ++matched;
            if (underA != static_cast<collection::CellCode>((cell & 3) << 5)) ++differing;
        }
        if (differing > limit) return limit + 1;
    }
    // The first term counted A's uncovered cells in advance; count the rest.
    differing += openA - matched - std::max(0, openA - size);
    return std::min(differing, limit + 1);
}

}  // namespace krovane::near
