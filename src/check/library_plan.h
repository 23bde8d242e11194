// Which library levels a run indexes. A library level can only match a
// checked level of the same layout, and equal layouts have equal invariants
// (canonical/layout_invariant.h). So when the checked files are small beside
// the library, they are read first for their levels' invariants alone, and a
// library level whose invariant none of them has is counted but gets no
// canonical form and no index entry. The lookups then meet exactly the
// entries they would meet with every library level indexed, in the same
// order, so the report is the same: only the forms no checked level could
// match are spared, and the index holds just the levels that may match.
//
// The checked files are read twice then, which costs little beside a
// library several times their size; when they are not smaller than the
// library, every library level is indexed as it comes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canonical/hex_walk.h"
#include "canonical/layout_invariant.h"
#include "collection/level.h"

namespace krovane::check {

struct LibraryPlan {
    enum class Choice {
        BySize,      // the checked files first when they are smaller than the library
        Every,       // every library level indexed, the checked files read once
        OnlyShared,  // the checked files first, whatever their size
    };
    Choice choice = Choice::BySize;
    // The invariant that picks library levels: the real one when empty.
    canonical::InvariantFunction invariant;
};

// What the library phase did, for tests and measurements.
struct LibraryStatistics {
    bool checkedFirst = false;
    // Valid library levels given an entry, and those only counted.
    std::uint64_t indexed = 0;
    std::uint64_t leftOut = 0;
};

// Whether the checked files hold fewer bytes than the library files, which
// are only sized until they hold more.
bool checkedFilesAreSmaller(const std::vector<std::string>& checked,
                            const std::vector<std::string>& library);

// The invariants of the checked files' valid levels.
class CheckedInvariants {
  public:
    // Reads `files` with `workers` threads (0: this one alone).
    CheckedInvariants(std::vector<std::string> files, unsigned workers,
                      canonical::InvariantFunction invariant);

    // Whether the valid level `level` has the invariant of a checked level;
    // `walk` is the calling thread's.
    bool shares(const collection::Level& level, canonical::HexWalk& walk) const;

  private:
    canonical::LayoutInvariant invariantOf(const collection::Level& level,
                                           canonical::HexWalk& walk) const;

    canonical::InvariantFunction invariant_;
    // Each invariant once, in order.
    std::vector<canonical::LayoutInvariant> sorted_;
};

}  // namespace krovane::check
