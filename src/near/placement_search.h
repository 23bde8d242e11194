// The closest placement of one area over another: of every symmetry and
// translation of B over A, the one with the fewest differing cells, if that
// is at most a limit; ties go to the first symmetry, then the first offset.
//
// Placements are bounded before any cell is compared. A symmetry pairs A's
// three axes with B's, each read forwards or backwards, and each pairing's
// line counts are compared at every shift within reach (near/line_profiles.h)
// once per B, whichever symmetries share it, keeping the least: a symmetry
// is past the limit when one of its three pairings is at every shift. A
// pairing is not compared at all when the axes' lengths or largest line
// counts are further apart than the limit, nor at the shifts that uncover
// more of either area's lines at an end than hold the limit's cells, or
// more lines than there are cells to spare (near/line_bounds.h). A symmetry
// that every pairing leaves has its pairings' distances worked out again
// shift by shift, and only the pairs of close q and r shifts whose s shift
// is close too are placed: B's cells are laid by the symmetry's axis images
// straight into places in A's grid (drawn once per A, padded by the limit),
// each as the count first reaches it, and a placement is given up once its
// count passes the best so far, which the search then looks below.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "canonical/symmetry.h"
#include "near/area.h"
#include "near/line_profiles.h"
#include "near/placement.h"

namespace krovane::near {

// What a search did, so that tests can show the paths they check ran: the
// placements whose cells were compared, and the shifts whose line counts
// were compared a byte a line, or two bytes (where some line holds more
// than 255 cells).
struct PlacementStatistics {
    std::uint64_t placementsCompared = 0;
    std::uint64_t shiftsInBytes = 0;
    std::uint64_t shiftsInTwoBytes = 0;
};

// Holds the scratch grids, so one search per thread.
class PlacementSearch {
  public:
    // Counts what it does into `statistics` when given.
    explicit PlacementSearch(PlacementStatistics* statistics = nullptr) : statistics_(statistics) {}

    bool closest(const NearArea& a, const NearArea& b, std::int32_t limit, CellView view,
                 ClosestPlacement& found) {
        setA(a, limit, view);
        return closestTo(b, found);
    }

    // The same in two steps, for one A against many Bs: A is drawn once.
    // `a` must outlive the calls to closestTo. Only the symmetries whose
    // bits (by place in ALL_SYMMETRIES) `symmetries` holds are tried: the
    // caller knows the others lay B nowhere within the limit.
    void setA(const NearArea& a, std::int32_t limit, CellView view);
    bool closestTo(const NearArea& b, ClosestPlacement& found,
                   std::uint16_t symmetries = canonical::ALL_TWELVE);

    // Every placement of B over A within the limit, not only the closest:
    // with A as B and the board alone, the ways a board comes near itself.
    std::vector<ClosestPlacement> within(const NearArea& a, const NearArea& b, std::int32_t limit,
                                         CellView view) {
        std::vector<ClosestPlacement> all;
        collect_ = &all;
        ClosestPlacement found;
        closest(a, b, limit, view, found);
        collect_ = nullptr;
        return all;
    }

    // More lines than any axis holds.
    static constexpr std::int32_t EVERY_LINE = 1 << 20;

  private:
    // setA, step by step:
    // Draws A into its grid, padded by `pad` (the limit) all round.
    void drawA(std::int32_t pad);
    // A's line counts with zeros around them, as read and backwards.
    void profileA(std::int32_t pad);
    // The same a byte a line, when every count fits in one.
    void profileAInBytes(std::int32_t pad);

    // closestTo, step by step:
    // Takes B for the search: its end lines, how far its axes are from A's
    // by their largest line counts, nothing yet worked out for its pairings.
    void startB(const NearArea& b);
    // Places B by the symmetry at `k` in ALL_SYMMETRIES, unless one of its
    // pairings of axes is further than the bound at every shift.
    void trySymmetry(std::size_t k, ClosestPlacement& found);
    // The least distance of A's axis `axisA` and B's axis image `to` at any
    // shift within reach (reach + 1 where surely further), worked out when
    // first asked.
    std::int32_t leastApart(std::int32_t axisA, canonical::AxisImage to);
    // The same shift by shift (reach + 1 where further), worked out when a
    // symmetry that no pairing rules out first asks, with the shifts compared.
    const std::vector<std::int32_t>& apartByShift(std::int32_t axisA, canonical::AxisImage to);
    // The shifts along q and along r, in order, whose pairings come within
    // the bound: only their pairs are placements to try.
    void findCloseShifts();
    // Counts B's cells at each pair of close shifts whose s shift is close
    // too, keeping those within the bound.
    void placeAtCloseShifts(ClosestPlacement& found);
    // The distance of the lines along s at a shift of B's s lines past
    // where they line up with A's.
    std::int32_t apartAlongS(std::int32_t shift) const;
    // Keeps a placement whose count is within the bound: every one when
    // collecting, else the best so far, and looks below it from then on.
    void keep(canonical::AxialPoint offset, std::int32_t count, ClosestPlacement& found);

    // What the steps are made of:
    // A's axis and B's axis image as line counts, to compare at shifts.
    LineProfiles profilesOf(std::int32_t axisA, canonical::AxisImage to);
    // B's counts in bytes for axis `axis`, made for all three when first
    // asked for.
    const std::uint8_t* bytesOfB(std::size_t axis);
    // Counts the shifts that `profiles` compares.
    void countShifts(const LineProfiles& profiles, ShiftRange shifts) const;
    // For each axis, the most lines from its first and from its last whose
    // cells come to at most the limit (EVERY_LINE when all of them do): a
    // shift that leaves more of them uncovered is past the limit.
    using EndLines = std::array<std::array<std::int32_t, 2>, 3>;
    static void endLines(const NearArea& area, std::int32_t limit, EndLines& ends);
    // Starts laying B's cells by the symmetry under way into placed_, which
    // countAt does as it needs them.
    void startLaying();
    // Where B's cell lies in A's grid by that symmetry before the offset,
    // as placed_ holds it.
    std::int32_t layCell(const AreaCell& cell) const;
    // The differing cells at one offset, or limit + 1 once past the limit.
    std::int32_t countAt(canonical::AxialPoint offset, std::int32_t openA, std::int32_t limit);
    // Shifts are looked at up to the limit either way, B's first lines
    // lined up with A's at shift 0; `slot` is where a shift's distance lies
    // in a table of them.
    std::int32_t reach() const { return limit_; }
    std::size_t slot(std::int32_t shift) const { return static_cast<std::size_t>(shift + reach()); }
    // A's axis i against B's axis image, either way round (6i + 2j + way).
    static std::size_t pairingOf(std::int32_t axisA, canonical::AxisImage to) {
        return static_cast<std::size_t>(6 * axisA + 2 * to.from + (to.negate ? 1 : 0));
    }

    PlacementStatistics* statistics_ = nullptr;

    // A, drawn and profiled by setA.
    const NearArea* a_ = nullptr;
    std::int32_t limit_ = 0;
    CellView view_ = CellView::Contents;
    std::vector<std::uint8_t> gridA_;
    std::int32_t gridWidth_ = 0;
    canonical::AxialPoint gridOrigin_;
    EndLines endsA_{};
    // A's line counts with zeros around them, as read and backwards.
    std::array<std::array<std::vector<std::int16_t>, 2>, 3> profileA_;
    std::size_t profileMargin_ = 0;  // the zeros before A's first line
    // The same a byte a line when every count fits in one, with zeros
    // around them for sixteen lines at the furthest shift.
    bool bytesA_ = false;
    std::size_t byteMargin_ = 0;
    std::array<std::array<std::vector<std::uint8_t>, 2>, 3> byteProfileA_;

    // The B of the closestTo under way.
    const NearArea* b_ = nullptr;
    EndLines endsB_{};
    // B's counts a byte a line, the three axes one after the other, each
    // padded to sixteen: made when first asked for, as many pairs are ruled
    // out before any shift is compared. Only the axes whose largest line
    // fits a byte are read from them.
    bool bytesOfBMade_ = false;
    std::vector<std::uint8_t> byteCountsB_;
    std::array<std::size_t, 3> byteStartB_{};
    // Placements at most this far apart are still of interest: at first the
    // limit, then one less than the best found.
    std::int32_t bound_ = 0;
    bool found_ = false;  // whether a placement within the limit was kept
    // A's axes against B's by their largest open line counts: a bound for
    // every shift, either way round.
    std::int32_t largestApart_[3][3] = {};
    // leastApart's, by A's axis, B's and way round; -1 not yet worked out.
    std::array<std::array<std::array<std::int32_t, 2>, 3>, 3> leastApart_{};
    // apartByShift's by pairing, the pairings worked out (a bit each) and
    // the shifts each compared (the rest are further than reach).
    std::array<std::vector<std::int32_t>, 18> imageApart_;
    std::uint32_t tabled_ = 0;
    std::array<ShiftRange, 18> tabledShifts_{};

    // The symmetry under way, its axes' images, where B's first lines line
    // up with A's along each axis, its pairings' distances by shift, and
    // the shifts along q and r close enough.
    canonical::Symmetry symmetry_;
    std::array<canonical::AxisImage, 3> image_{};
    std::array<std::int32_t, 3> base_{};
    std::array<const std::vector<std::int32_t>*, 3> apart_{};
    std::array<std::vector<std::int32_t>, 2> closeShifts_;
    // B's cells as laid: where each lies in A's grid before the offset
    // (row times width plus column), times four, plus its box and goal bits.
    std::vector<std::int32_t> placed_;
    std::size_t laid_ = 0;  // how many of them are laid

    std::vector<ClosestPlacement>* collect_ = nullptr;
};

}  // namespace krovane::near
