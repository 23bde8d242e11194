// The layout invariants of the valid levels of some files, read on every
// core before the files are read again for canonical forms. Equal layouts
// have equal invariants (canonical/layout_invariant.h), so a level whose
// invariant no level it could match shares needs no canonical form: the
// census tells which invariants are shared. One pass costs the reading and
// the invariant, a fraction of the forms it spares.
//
// What a caller learns, each as a set of distinct invariants: every
// invariant met; those met twice or more within one file (a checked level
// can match an earlier level of its own file only then); those met twice
// or more over all the files (a library level can be grouped only then).
// Levels without a canonical form share NO_AREA_INVARIANT, which is always
// counted as shared, so that such levels keep taking the path that finds
// out they have none; so do the invalid levels, here. The census also
// keeps each file's plan (file_plan.h), so that the files need not be read
// again whole: only the levels whose invariant is wanted are fetched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canonical/layout_invariant.h"
#include "collection/level.h"
#include "pipeline/file_plan.h"
#include "pipeline/prepared_level.h"

namespace krovane::pipeline {

// Distinct invariants in order, with a bit a value in front of them: most
// values asked about are not held, and one bit read, most often in the
// cache, says so without a search.
class InvariantSet {
  public:
    InvariantSet() = default;
    // The distinct values of `values`.
    static InvariantSet of(std::vector<canonical::LayoutInvariant> values);

    bool contains(canonical::LayoutInvariant value) const {
        const std::uint64_t bit = value >> shift_;
        if ((filter_[bit / 64] >> (bit % 64) & 1) == 0) return false;
        return holds(value);
    }
    std::size_t size() const { return sorted_.size(); }
    const std::vector<canonical::LayoutInvariant>& values() const { return sorted_; }

  private:
    // The search behind the filter.
    bool holds(canonical::LayoutInvariant value) const;

    std::vector<canonical::LayoutInvariant> sorted_;
    // Bit `value >> shift_` is set for every value held: the top bits,
    // since an invariant is a sum of well-mixed terms.
    std::vector<std::uint64_t> filter_ = std::vector<std::uint64_t>(1, 0);
    unsigned shift_ = 58;
};

// The invariant `invariant` gives, or the real one when it is empty.
canonical::LayoutInvariant invariantBy(const canonical::InvariantFunction& invariant,
                                       const collection::Level& level, canonical::HexWalk& walk);

// Gives the valid level `prepared` its invariant and leaves it out (no form,
// no entry) when `wanted` lacks it; true then.
bool leaveOutUnwanted(PreparedLevel& prepared, const InvariantSet& wanted,
                      const canonical::InvariantFunction& invariant, canonical::HexWalk& walk);

class InvariantCensus {
  public:
    // Whether every invariant met is kept, or only the repeated ones (a
    // library audit needs no more, and a million values take 10 MB).
    enum class Kept { Every, RepeatedOnly };

    // Reads `files` on `workers` threads (0: this one alone) with
    // `invariant` (the real one when empty). A file that cannot be read
    // holds no level.
    InvariantCensus(const std::vector<std::string>& files, unsigned workers,
                    const canonical::InvariantFunction& invariant = {}, Kept kept = Kept::Every);

    // Empty unless every invariant was kept.
    const InvariantSet& every() const { return every_; }
    const InvariantSet& repeatedWithinFiles() const { return repeatedWithinFiles_; }
    const InvariantSet& repeatedOverall() const { return repeatedOverall_; }
    std::uint64_t levels() const { return levels_; }
    const std::vector<std::string>& files() const { return files_; }

    // The plan of files[file], its levels whose invariant `wanted` holds
    // marked to be fetched; the census keeps it no longer. None for a file
    // that could not be read or does not fit a plan.
    std::optional<FilePlan> takePlan(std::size_t file, const InvariantSet& wanted);

  private:
    // Reads the files, keeping their plans: every valid level's value, one
    // file after another, and where each file's values start.
    void readFiles(const canonical::InvariantFunction& invariant, unsigned workers,
                   std::vector<canonical::LayoutInvariant>& values,
                   std::vector<std::size_t>& starts);

    std::vector<std::string> files_;
    std::vector<FilePlan> plans_;
    InvariantSet every_;
    InvariantSet repeatedWithinFiles_;
    InvariantSet repeatedOverall_;
    std::uint64_t levels_ = 0;
};

}  // namespace krovane::pipeline
