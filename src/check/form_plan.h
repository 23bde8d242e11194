// Which levels of a run get canonical forms. A level can only match one of
// the same layout, and equal layouts have equal invariants
// (canonical/layout_invariant.h). So the checked files are read first for
// their levels' invariants alone (pipeline/invariant_census.h); then
//   - a library level whose invariant no checked level has is counted, but
//     gets no canonical form and no index entry;
//   - a checked level whose invariant no indexed library level has, and no
//     other level of its file, matches nothing: it is reported unique
//     without a form, and does not join its file's index.
// The lookups meet exactly the entries they would meet with every level
// formed and indexed, in the same order, so the report is the same: only
// the forms no level could match are spared, and the indexes hold just the
// levels that may match. The first reading keeps a plan of each checked
// file (pipeline/file_plan.h), so the files are not read again: only the
// levels to be formed are fetched from where they lie, and the others are
// reported from the plan.
#pragma once

#include <cstdint>

#include "canonical/layout_invariant.h"

namespace krovane::check {

struct FormPlan {
    enum class Choice {
        WhereShared,  // the checked files read first, forms only where shared
        Every,        // every level formed and indexed, each file read once
    };
    Choice choice = Choice::WhereShared;
    // The invariant that picks levels: the real one when empty.
    canonical::InvariantFunction invariant;
    // Whether the checked files' levels come from their plans; if not, the
    // files are read again whole, as a file without a plan is.
    bool fromPlans = true;
};

// How many levels took each path, for tests and measurements.
struct FormStatistics {
    bool checkedReadFirst = false;
    // Valid library levels given an entry, and those only counted.
    std::uint64_t libraryIndexed = 0;
    std::uint64_t libraryLeftOut = 0;
    // Valid checked levels reported unique without a form, and those of
    // them handed out from a plan, never read again.
    std::uint64_t checkedLeftOut = 0;
    std::uint64_t checkedUnbuilt = 0;
};

}  // namespace krovane::check
