// The line counts of one of A's axes against one of B's, compared at many
// shifts: the placement search's bound for every translation along that
// pairing of axes. The distance of two profiles at a shift is the sum, line
// by line, of the differences of their counts, A's lines that B leaves
// uncovered included; it is at most the cells the two differ in at any
// placement that lays those axes so.
//
// Each shift is one pass over B's lines alone: over them, the sum of
// |a - b| - a, to which A's open cells are added (zeros in B's padding add
// nothing), so A's counts are held with zeros around them, room enough for
// B's lines at the furthest shift. B's lines taken backwards are compared as
// A's taken backwards, so that B is read as it lies. Where every count of
// both fits a byte, sixteen lines are one sum of absolute differences and
// four shifts are gathered into one register (B's sixteen lines or fewer
// packed from its counts there, longer axes' bytes made beforehand); else
// 16-bit counts are compared eight at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "near/area.h"
#include "near/line_bounds.h"
#include "support/lanes.h"

namespace krovane::near {

struct LineProfiles {
    static constexpr std::size_t LANES = AxisLines::LANES;
    static constexpr std::size_t BYTE_LANES = 16;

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
    // cells come to at most the limit, and B's (endLinesWithin's, or more
    // lines than either holds where all of them do).
    std::array<std::int32_t, 2> endsA;
    std::array<std::int32_t, 2> endsB;

    // The shifts from -reach to reach at which the two may differ in at
    // most `limit` cells, judged by the lines that only one of them covers.
    ShiftRange within(std::int32_t limit, std::int32_t reach) const;
    // The least distance at the shifts of `shifts`, each at most `cap`, and
    // each into `out` (one a shift, from the first) when given.
    std::int32_t apartOver(ShiftRange shifts, std::int32_t cap, std::int32_t* out) const;
    // Whether the counts are compared a byte a line.
    bool inBytes() const { return aBytes != nullptr; }

    // A length in lines, padded to whole lanes of a byte each.
    static std::size_t bytesFor(std::int32_t lines) {
        return support::wholeLanes(static_cast<std::size_t>(lines), BYTE_LANES);
    }

  private:
    // The open cells the two differ in, line by line, with B's first
    // line `shift` lines past A's first (at most the pad either way).
    std::int32_t apartAt(std::int32_t shift) const;
    // The same a byte a line at every shift from `first` to `last`,
    // each at most `cap`, into `out` when given; returns the least.
    std::int32_t apartInBytes(std::int32_t first, std::int32_t last, std::int32_t cap,
                              std::int32_t* out) const;
};

// An axis' counts (`counts`, padded to whole eights) a byte a line, into
// `bytes` padded with zeros to whole sixteens (bytesFor(lines)); a count
// past a byte is cut short, its axis never read so.
void countsInBytes(std::span<const std::int16_t> counts, std::int32_t lines, std::uint8_t* bytes);

// The open cells two areas differ in at least, line by line along A's axis
// `axisA` and B's `axisB` (seen through `negate`, moved by `shift`): the
// same bound straight from the areas, for shifts past those compared
// above; stops counting once past `limit`.
std::int32_t linesApart(const NearArea& areaA, std::size_t axisA, const NearArea& areaB,
                        std::size_t axisB, bool negate, std::int32_t shift, std::int32_t limit);

}  // namespace krovane::near
