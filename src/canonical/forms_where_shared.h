// Levels met one at a time, each told which earlier levels have its layout
// (equal canonical key and size), while canonical forms are computed only
// where they can matter: a level gets its layout invariant
// (layout_invariant.h) and a compact record of its area (area_record.h);
// its form is computed only once a second level with its invariant is met,
// and then the first level's form is made from its record. A level whose
// invariant no other level shares has its layout alone, whatever its form.
// Two levels with equal keys always have equal invariants, so the answers
// are exactly those of comparing every level's form, which
// tests/canonical/forms_where_shared_test.cpp checks with the real
// invariant and with a deliberately weak one that puts most levels in one
// class, where the exact forms decide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "canonical/area_record.h"
#include "canonical/canonical_form.h"
#include "canonical/layout_invariant.h"

namespace krovane::canonical {

// How often each path ran, for tests and measurements.
struct SharedFormStatistics {
    // Levels whose form was computed, from the level or from its record.
    std::uint64_t formed = 0;
    std::uint64_t formedFromRecord = 0;
    // Pairs of levels whose invariants were equal but whose layouts were
    // not: collisions the exact forms settled.
    std::uint64_t collisionsSettled = 0;
};

class FormsWhereShared {
  public:
    using Invariant = InvariantFunction;

    // The layout invariant, or another one for tests; it must give equal
    // values to levels with equal keys.
    explicit FormsWhereShared(Invariant invariant = {});

    // Adds the next level (numbered from 0) and returns the numbers of the
    // earlier levels with its layout, the newest first. Levels without a
    // form have no layout and match nothing.
    std::vector<std::size_t> add(const collection::Level& level);

    const SharedFormStatistics& statistics() const { return statistics_; }

  private:
    // A level as kept: its record until its form is needed, then its form.
    struct Kept {
        AreaRecord record;
        std::optional<CanonicalForm> form;
        bool formed = false;
    };

    // The invariant of a level, by the invariant given or the real one.
    LayoutInvariant invariantOf(const collection::Level& level);
    // Makes the form of kept level `n` from its record, if not made yet.
    void formFromRecord(std::size_t n);
    // Whether kept levels `a` and `b`, both formed, have one layout.
    bool sameLayout(std::size_t a, std::size_t b) const;

    Invariant invariant_;
    CanonicalWorkspace workspace_;
    collection::Level rebuilt_;
    std::vector<Kept> kept_;
    // Each invariant's levels, oldest first.
    std::unordered_map<LayoutInvariant, std::vector<std::size_t>> byInvariant_;
    SharedFormStatistics statistics_;
};

}  // namespace krovane::canonical
