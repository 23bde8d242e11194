// A player's area as a set of open cells, for comparing levels that are not
// the same puzzle: how many cells two areas differ in at their closest
// placement (any of the twelve symmetries, any translation), and keys that
// tell when two areas are equal up to those, looking only at the board or
// with boxes and goals swapped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "canonical/canonical_fields.h"
#include "canonical/symmetry.h"
#include "collection/level.h"
#include "support/lanes.h"

namespace krovane::near {

// Where a cell of an area lies, two bytes a coordinate: the areas of a
// whole library are held at once, and a level is at most 4,096 cells
// across, so every place an area is turned or shifted to fits.
struct AreaPoint {
    std::int16_t q = 0;
    std::int16_t r = 0;

    constexpr AreaPoint() = default;
    constexpr AreaPoint(canonical::AxialPoint p)  // NOLINT: a place is a place
        : q(static_cast<std::int16_t>(p.q)), r(static_cast<std::int16_t>(p.r)) {}
    constexpr operator canonical::AxialPoint() const { return {q, r}; }  // NOLINT
    bool operator==(const AreaPoint&) const = default;
};

// One open cell of an area: where it lies and its box and goal bits (the
// terrain is always floor), in four bytes, as a library's areas are held at
// once: fifteen bits a coordinate (every place an area is turned, shifted
// or drawn at lies within 16,383 of the origin) and the two contents bits.
class AreaCell {
  public:
    constexpr AreaCell() = default;
    constexpr AreaCell(AreaPoint at, collection::CellCode contents)
        : bits_(field(at.q) | field(at.r) << 15 |
                static_cast<std::uint32_t>(
                    (contents & (collection::BOX_BIT | collection::GOAL_BIT)) >> 5)
                    << 30) {}

    constexpr AreaPoint at() const {
        return canonical::AxialPoint{signedField(bits_), signedField(bits_ >> 15)};
    }
    constexpr collection::CellCode contents() const {
        return static_cast<collection::CellCode>((bits_ >> 30) << 5);
    }

  private:
    static constexpr std::uint32_t field(std::int16_t value) {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)) & 0x7FFF;
    }
    // The low fifteen bits as a signed number.
    static constexpr std::int32_t signedField(std::uint32_t bits) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits << 1)) >> 1;
    }

    std::uint32_t bits_ = 0;
};

// The lines across one axis, from line `first`; how many open cells lie on
// each is held by the area (NearArea::counts).
struct AxisLines {
    static constexpr std::size_t LANES = 8;

    std::int32_t first = 0;
    std::int32_t length = 0;
    std::int32_t least = 0;   // the fewest open cells on one of the lines
    std::uint32_t start = 0;  // where its counts begin in the area's

    std::int32_t last() const { return first + length - 1; }
    // Its counts padded with zeros to whole lanes of eight.
    std::size_t padded() const {
        return support::wholeLanes(static_cast<std::size_t>(length), LANES);
    }
};

struct NearArea {
    // The area in its canonical orientation, row by row and left to right
    // (by r, then q: compareAt looks cells up by that order).
    std::vector<AreaCell> cells;
    std::int32_t boxes = 0;
    std::int32_t goals = 0;
    // The open cells line by line along each axis (q, r, s): two areas
    // differ in at least as many cells as their counts differ, line by
    // line, at any placement.
    std::array<AxisLines, 3> lines;
    // The three axes' counts in one buffer, 16 bits each (a line holds at
    // most 4,096 cells), each axis padded with zeros to whole lanes so that
    // two areas' lines are compared eight at a time straight from here; one
    // block, as a search reads those of thousands of areas in turn.
    std::vector<std::int16_t> lineCounts;
    // The number of lines along each axis, smallest first: any symmetry only
    // permutes them.
    std::array<std::int32_t, 3> widths{};
    // For open cells, boxes and goals, each axis' eight largest line counts,
    // largest first (at most 255): however the lines are shifted, turned or
    // reversed, the counts of two areas differ by at least the differences
    // of these, rank by rank.
    using LargestLines = std::array<std::uint8_t, 8>;
    std::array<std::array<LargestLines, 3>, 3> largestLines{};  // [open, box, goal][axis]

    std::int32_t open() const { return static_cast<std::int32_t>(cells.size()); }
    std::span<const std::int16_t> counts(std::size_t axis) const {
        return {lineCounts.data() + lines[axis].start, lines[axis].padded()};
    }
};

// The open cells of a canonical grid (`cells`, form.canonicalWidth *
// canonicalHeight, as computeCanonicalForm hands them out).
NearArea nearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells);
// The same into `area`, reusing its buffers; without the boxes' and goals'
// `largestLines` (left zero) when only keys are wanted.
void fillNearArea(const canonical::CanonicalFields& form,
                  std::span<const collection::CellCode> cells, NearArea& area,
                  bool largestLines = true);

// Where the player stands in that area's coordinates.
canonical::AxialPoint canonicalPlayer(const canonical::CanonicalFields& form);

// False when no symmetry can bring the two areas within `limit`, judged by
// their largest line counts alone: a cheap test before any placement. A
// symmetry pairs the axes one to one, and a cell that differs changes the
// counts of one line per axis by one for each of open, box and goal.
// The symmetries (bits by place in ALL_SYMMETRIES) that the same test leaves.
std::uint16_t symmetriesByLines(const NearArea& a, const NearArea& b, std::int32_t limit);
inline bool linesMayMatch(const NearArea& a, const NearArea& b, std::int32_t limit) {
    return symmetriesByLines(a, b, limit) != 0;
}

// What a comparison looks at: everything, the board alone (open or wall),
// or everything with the second area's boxes and goals swapped.
enum class CellView { Contents, Board, Reversed };

// The same string for two areas exactly when they are equal, as `view` sees
// them, under some symmetry and translation.
std::string areaKey(const NearArea& area, CellView view);

// How the cells of two areas differ at one placement, counting each cell
// once: wall against open, else a box against none, else a goal against none.
struct CellDifferences {
    std::int32_t walls = 0;
    std::int32_t boxes = 0;
    std::int32_t goals = 0;

    std::int32_t total() const { return walls + boxes + goals; }
    bool operator==(const CellDifferences&) const = default;
};

// Where B lies over A: B's cell p goes to symmetry.apply(p) + offset.
struct Placement {
    canonical::Symmetry symmetry;
    canonical::AxialPoint offset;

    canonical::AxialPoint apply(canonical::AxialPoint p) const {
        const canonical::AxialPoint turned = symmetry.apply(p);
        return {turned.q + offset.q, turned.r + offset.r};
    }
};

struct ClosestPlacement {
    Placement placement;
    CellDifferences differences;
};

// Finds the placement of B over A with the fewest differing cells, if that
// is at most `limit`; ties go to the first symmetry, then the first offset.
// Placements are bounded before any cell is compared: a symmetry is past
// the limit when the areas' widths along some axis differ by more, and a
// translation when their line counts along some axis do; a placement is
// given up once its count passes the best so far. Line counts are compared
// sixteen lines at a time (eight where a line holds more than 255 cells),
// each axis pairing's at every shift once per B, whichever symmetries
// share it.
// Holds the scratch grids, so one search per thread.
class PlacementSearch {
  public:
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

    // How many placements had their cells compared, so that tests can show
    // the search did the work they check.
    std::uint64_t placementsCompared() const { return compared_; }
    // How many shifts had their line counts compared a byte a line, or two
    // bytes (where some line holds more than 255 cells).
    std::uint64_t shiftsCompared(bool inBytes) const { return shiftsCompared_[inBytes ? 1 : 0]; }

    // More lines than any axis holds.
    static constexpr std::int32_t EVERY_LINE = 1 << 20;

  private:
    // Starts laying B's cells by a symmetry (given by its axes' images)
    // into placed_, which countAt does as it needs them.
    void startLaying(const std::array<canonical::AxisImage, 3>& image);
    std::int32_t layCell(const AreaCell& cell) const;
    // A's axis and B's axis image as line counts, to compare at shifts.
    // B's lines taken backwards are compared as A's taken backwards, so that
    // B is read as it lies.
    struct Profiles {
        const std::int16_t* a;  // A's first line (or last), zeros around it
        const std::int16_t* b;
        std::size_t lengthB;  // padded
        std::int32_t offset;  // where B's first line lies at shift 0
        std::int32_t step;    // 1, or -1 when A is taken backwards
        std::int32_t open;    // A's open cells
        // The same counts a byte each, sixteen lines a step, when every
        // count of both fits in one (else A's is null). B's is null too
        // where its sixteen lines or fewer are packed from `b` instead.
        const std::uint8_t* aBytes;
        const std::uint8_t* bBytes;
        std::size_t lengthBBytes;  // padded to sixteen
        std::int32_t linesA;
        std::int32_t linesB;
        std::int32_t openB;
        std::int32_t leastA;  // the fewest open cells on one line
        std::int32_t leastB;
        // The most lines from A's first (as laid) and from its last whose
        // cells come to at most the limit, and B's (see EndLines).
        std::array<std::int32_t, 2> endsA;
        std::array<std::int32_t, 2> endsB;
        // The open cells the two differ in, line by line, with B's first
        // line `shift` lines past A's first (at most the pad either way).
        std::int32_t apartAt(std::int32_t shift) const;
        // The same a byte a line at every shift from `first` to `last`,
        // each at most `cap`, into `out` when given; returns the least.
        std::int32_t apartInBytes(std::int32_t first, std::int32_t last, std::int32_t cap,
                                  std::int32_t* out) const;
        // The shifts from -reach to reach at which the two may differ in at
        // most `limit` cells, judged by the lines that only one of them
        // covers (none when first > last).
        struct Shifts {
            std::int32_t first = 0;
            std::int32_t last = 0;
        };
        Shifts within(std::int32_t limit, std::int32_t reach) const;
    };
    Profiles profilesOf(std::int32_t axisA, canonical::AxisImage to);
    // For each axis, the most lines from its first and from its last whose
    // cells come to at most the limit (EVERY_LINE when all of them do): a
    // shift that leaves more of them uncovered is past the limit.
    using EndLines = std::array<std::array<std::int32_t, 2>, 3>;
    static void endLines(const NearArea& area, std::int32_t limit, EndLines& ends);
    std::int32_t countAt(canonical::AxialPoint offset, std::int32_t openA, std::int32_t limit);

    const NearArea* a_ = nullptr;
    std::int32_t limit_ = 0;
    CellView view_ = CellView::Contents;
    std::vector<std::uint8_t> gridA_;
    EndLines endsA_{};
    EndLines endsB_{};  // the B of the closestTo under way
    std::int32_t gridWidth_ = 0;
    canonical::AxialPoint gridOrigin_;
    // B's cells as laid: where each lies in A's grid before the offset
    // (row times width plus column), times four, plus its box and goal bits.
    std::vector<std::int32_t> placed_;
    std::size_t laid_ = 0;  // how many of them are laid
    std::array<canonical::AxisImage, 3> layImage_{};
    // A's line counts with zeros around them, as read and backwards.
    std::array<std::array<std::vector<std::int16_t>, 2>, 3> profileA_;
    // The same a byte a line when every count fits in one, with zeros
    // around them for sixteen lines at the furthest shift; B's the same,
    // the three axes one after the other, each padded to sixteen.
    bool bytesA_ = false;
    // Whether B's counts are in bytes yet, made when first asked for: many
    // pairs are ruled out before any shift is compared. Only the axes whose
    // largest line fits a byte are read from them.
    bool bytesOfBMade_ = false;
    std::size_t byteMargin_ = 0;
    std::array<std::array<std::vector<std::uint8_t>, 2>, 3> byteProfileA_;
    std::vector<std::uint8_t> byteCountsB_;
    std::array<std::size_t, 3> byteStartB_{};
    // B's counts in bytes for axis `axis`, made for all three when first
    // asked for.
    const std::uint8_t* bytesOfB(std::size_t axis);
    std::size_t profileMargin_ = 0;  // the zeros before A's first line
    const NearArea* b_ = nullptr;    // the B of the closestTo under way
    // A's axis i against B's axis j either way round (6i + 2j + way): the
    // distance of their lines at each shift, for one B.
    std::array<std::vector<std::int32_t>, 18> imageApart_;
    std::array<std::vector<std::int32_t>, 2> closeShifts_;  // along q and r
    std::uint64_t compared_ = 0;
    std::array<std::uint64_t, 2> shiftsCompared_{};
    std::vector<ClosestPlacement>* collect_ = nullptr;
};

// Where the cell at `p` stands in the area's cells (which lie row by row),
// or -1 when `p` is not open in the area.
std::int32_t indexOfCell(const NearArea& area, canonical::AxialPoint p);

// Every placement that lays B's open cells exactly onto A's (the board
// alone), one per symmetry that does, or only the first.
std::vector<Placement> boardPlacements(const NearArea& a, const NearArea& b,
                                       bool firstOnly = false);

// `second` after `first`.
Placement composePlacements(const Placement& second, const Placement& first);
Placement inversePlacement(const Placement& placement);

// The differing cells of B placed over A, counted and, when `marks` is given,
// listed in A's coordinates.
CellDifferences compareAt(const NearArea& a, const NearArea& b, const Placement& placement,
                          CellView view, std::vector<canonical::AxialPoint>* marks = nullptr);

// B's contents as `view` compares them with A's.
constexpr collection::CellCode viewedContents(collection::CellCode contents, CellView view) {
    switch (view) {
        case CellView::Board:
            return 0;
        case CellView::Reversed:
            return static_cast<collection::CellCode>(
                ((contents & collection::BOX_BIT) != 0 ? collection::GOAL_BIT : 0) |
                ((contents & collection::GOAL_BIT) != 0 ? collection::BOX_BIT : 0));
        case CellView::Contents:
            break;
    }
    return contents;
}

}  // namespace krovane::near
