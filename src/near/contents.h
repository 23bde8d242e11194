// A cheap bound on how close two areas can come, by what their lines hold.
// Along each axis an area is a row of lines, and each line holds some open
// cells, boxes and goals. A cell that differs between two areas at some
// placement changes each of those three counts by at most one on its line,
// so, line by line, the largest of the three differences is at most the
// cells that differ on that line. Summed over the lines as the placement
// lays them (B's lines shifted along A's, read forwards or backwards), it
// is at most the distance. Two unrelated areas of similar size and shape
// pass the open counts alone but seldom the boxes and goals in place as
// well: at large bounds this rules out nearly every pair before any cell is
// compared.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "near/area.h"

namespace krovane::near {

// Every area's counts a byte a line: per axis, the open cells, then the
// boxes, then the goals, each padded with zeros to whole blocks of sixteen
// lines; one buffer for all areas, as a search reads thousands in turn.
class LineContents {
  public:
    static constexpr std::size_t BLOCK = 16;

    // With the end lines of each area's axes for `limit`, which serve any
    // smaller limit too.
    LineContents(std::span<const NearArea> areas, std::int32_t limit);

    // Whether area `at` has its counts here: not when a line holds more
    // than 255 cells.
    bool has(std::size_t at) const { return start_[3 * at] != NONE; }
    // Area `at`'s counts along `axis`: open cells, boxes and goals, each
    // `padded(length)` bytes.
    const std::uint8_t* of(std::size_t at, std::size_t axis) const {
        return bytes_.data() + start_[3 * at + axis];
    }
    // The most lines from the first, and from the last, of area `at` along
    // `axis` whose cells come to at most the limit: a shift that leaves more
    // of them uncovered is past it.
    std::array<std::int32_t, 2> ends(std::size_t at, std::size_t axis) const {
        return ends_[3 * at + axis];
    }
    // The most padded lines of any area.
    std::size_t widest() const { return widest_; }

    static std::size_t padded(std::int32_t length) {
        return (static_cast<std::size_t>(length) + BLOCK - 1) / BLOCK * BLOCK;
    }

  private:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> start_;  // three per area
    std::vector<std::array<std::int32_t, 2>> ends_;
    std::size_t widest_ = 0;
};

// One A against many Bs: which symmetries may lay B within the limit, by
// the bound above. Holds A's counts with zeros around them, both ways
// round, so one per thread.
class ContentBound {
  public:
    void setA(const LineContents& contents, std::size_t at, const NearArea& a, std::int32_t limit);
    // Of `symmetries` (bits by place in ALL_SYMMETRIES), those under which
    // B may lie within the limit of A: every one under which it does.
    std::uint16_t symmetriesLeft(std::size_t at, const NearArea& b,
                                 std::uint16_t symmetries = canonical::ALL_TWELVE);

  private:
    // Whether A's axis `axisA`, read the given way, comes within the limit
    // of B's `axisB` at some shift.
    bool axesMeet(std::size_t axisA, bool backwards, std::size_t axisB, const NearArea& b);

    const LineContents* contents_ = nullptr;
    std::size_t atB_ = 0;
    bool usable_ = false;
    std::int32_t limit_ = 0;
    std::int32_t open_ = 0;
    std::size_t margin_ = 0;  // zeros before A's first line
    // A's counts per axis and way: open, boxes, goals, each `rowLength_`
    // bytes with A's lines `margin_` in; and its open cells before each line.
    std::size_t rowLength_ = 0;
    std::array<std::array<std::vector<std::uint8_t>, 2>, 3> rows_;
    std::array<std::array<std::vector<std::int32_t>, 2>, 3> before_;
    // The open cells of A's lines outside a block of sixteen at each shift.
    std::array<std::array<std::vector<std::int32_t>, 2>, 3> outside_;
    std::array<std::int32_t, 3> lengths_{};
    // The most lines at A's first and last end (by axis and way) whose cells
    // come to at most the limit.
    std::array<std::array<std::array<std::int32_t, 2>, 2>, 3> endsA_{};
};

}  // namespace krovane::near
