// How one level met (a library level, or a submitted level against those
// before it) relates to the submitted levels, looked up in the submission's
// index (submission_index.h); one relater per worker, holding its scratch.
// Each submitted level is related at most once, by the most specific
// relation that holds, found in this order:
// 1. the same canonical layout: a copy when the players share a region
//    (krovane's rule, puzzle/same_puzzle.h), else the player elsewhere;
// 2. the same board (the boards' area keys equal, drawn only for a level
//    whose board signature some submitted level shares): reversed when the
//    contents' key is the other's reversed, else the same board with other
//    boxes and goals, each at the closest of the placements that lay one
//    board on the other;
// 3. within the bound: the submitted levels that kept one of the level's
//    line tokens, or kept none, then the cheap bounds of the near search
//    (open cells, boxes, goals and widths, the token maps, the largest line
//    counts) and last its placement search, the level's area drawn once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/entry_store.h"
#include "near/area.h"
#include "near/lines.h"
#include "near/placement.h"
#include "near/placement_search.h"
#include "pipeline/prepared_level.h"
#include "review/review.h"
#include "review/submission_index.h"

namespace krovane::review {

// One relation found: a submitted level, how the level met relates to it,
// and where the met level's canonical area lies over the submitted one's.
struct Found {
    std::uint32_t submitted = 0;
    RelationKind kind = RelationKind::Similar;
    near::CellDifferences differences;
    near::AreaPlacement placement;
};

// A level to relate: its canonical layout, its player's region, its area.
struct Probe {
    const index::EntryForm& layout;
    std::int32_t region = -1;
    const near::NearArea& area;
};

// What the relaters did, so that tests can show each path ran; nothing the
// review reports reads it.
struct RelateStatistics {
    std::uint64_t probes = 0;
    std::uint64_t sameLayouts = 0;  // layouts compared equal
    std::uint64_t boardsDrawn = 0;  // a probe's board key drawn on a signature met
    std::uint64_t boardsEqual = 0;
    std::uint64_t metByTokens = 0;  // candidates through a kept token
    std::uint64_t metUnlined = 0;   // candidates without kept tokens
    std::uint64_t apartByBits = 0;  // ruled out by the token maps
    std::uint64_t placementsSearched = 0;
    std::uint64_t similarFound = 0;

    RelateStatistics& operator+=(const RelateStatistics& o) {
        probes += o.probes;
        sameLayouts += o.sameLayouts;
        boardsDrawn += o.boardsDrawn;
        boardsEqual += o.boardsEqual;
        metByTokens += o.metByTokens;
        metUnlined += o.metUnlined;
        apartByBits += o.apartByBits;
        placementsSearched += o.placementsSearched;
        similarFound += o.similarFound;
        return *this;
    }
};

class Relater {
  public:
    explicit Relater(const SubmissionIndex& index);

    // The area of a level prepared for audits (its canonical cells kept),
    // in the relater's scratch until the next call.
    const near::NearArea& areaOf(const pipeline::PreparedLevel& prepared);

    // Appends the relations of `probe` with the submitted levels before
    // `before` to `out`, in the order of the steps above.
    void relate(const Probe& probe, std::uint32_t before, std::vector<Found>& out);

    RelateStatistics statistics;

  private:
    // Step 1: copies and players elsewhere.
    void findSameLayout();
    // Step 2: reverses and other boxes and goals on the same board.
    void findSameBoard();
    // The closest placement of the probe's board on submitted level s's,
    // as the kind found sees it.
    Found onBoard(std::uint32_t s, bool reversed) const;
    // Step 3: within the bound.
    void findSimilar();
    // One candidate of step 3, met once per probe.
    void considerSimilar(std::uint32_t s);
    // Whether s is before the limit and not yet related to the probe; marks it
    // related when `take`.
    bool open(std::uint32_t s, bool take);

    const SubmissionIndex& index_;
    // The probe under way, the submitted levels it may relate to and where
    // its relations go.
    const Probe* probe_ = nullptr;
    std::uint32_t before_ = 0;
    std::vector<Found>* out_ = nullptr;
    // Stamps by submitted level: the probe that related it, and the probe
    // that met it in step 3.
    std::uint32_t serial_ = 0;
    std::vector<std::uint32_t> related_;
    std::vector<std::uint32_t> met_;

    // Scratch, kept from probe to probe.
    near::NearArea area_;
    std::string boardKey_;
    std::string contentsKey_;
    near::LineTokens lineTokens_;
    std::vector<std::uint64_t> tokens_;
    std::array<std::size_t, 3> axisEnds_{};
    TokenBits bits_;
    near::PlacementSearch search_;
    bool searchSet_ = false;
};

}  // namespace krovane::review
