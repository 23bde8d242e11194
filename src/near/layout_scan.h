// The heart of --similar: every pair of different layouts within the bound.
// Layouts are taken in order of their open cells and then boxes, so each
// meets only those after it with at most `limit` more open cells (a third
// of its own, if fewer) and a number of boxes within it. The areas are laid
// out in that order while the scan runs, so that the thousands each one
// meets are read in turn.
//
// A layout meets its partners one of two ways, whichever the line index
// (lines.h) says pays. For small bounds, through the rare lines it shares:
// only the later layouts that kept one of its first lines along its axis
// of fewest sharers, under only the symmetries that pair each of its axes
// with one sharing a first line. Otherwise, through the band of counts:
// every later layout whose open cells and boxes lie within the bound. Either
// way the line tokens, the box, goal and width counts, the largest line
// counts and (through the band) what the lines hold (contents.h) rule out
// nearly every pair before the placement search lays one area on the other.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "near/contents.h"
#include "near/lines.h"
#include "near/parts.h"
#include "near/placement_search.h"

namespace krovane::near {

// Two layouts within the bound, by their index in NearSearch::layouts.
struct LayoutPair {
    std::size_t a = 0;
    std::size_t b = 0;
    ClosestPlacement closest;  // b's area over a's
};

class LayoutScan {
  public:
    // Lays the search's areas out in scan order (until the scan is gone) and
    // indexes their lines. Layouts of one `boardGroup` (>= 0) are left to
    // the board's merge.
    LayoutScan(NearSearch& search, const Layouts& layouts, const PairRule& rule,
               const NearSettings& settings, const std::vector<std::int32_t>& boardGroup);

    // Meets every layout with the later ones it may come near, on the
    // settings' workers, and hands back the pairs within the bound; what
    // each step ruled out is added to `statistics`.
    std::vector<LayoutPair> run(NearStatistics& statistics);

  private:
    struct Worker;
    struct Meeting;

    // The layouts by open cells, then boxes (place p holds layout order[p]).
    static std::vector<std::size_t> scanOrder(const std::vector<NearArea>& areas);
    // Whether each place's layout has a checked level (all do without --against).
    static std::vector<bool> checkedByPlace(const NearSearch& search, const Layouts& layouts,
                                            const PairRule& rule,
                                            const std::vector<std::size_t>& order);
    // Each place's board group.
    static std::vector<std::int32_t> groupByPlace(const std::vector<std::int32_t>& boardGroup,
                                                  const std::vector<std::size_t>& order);

    // Through the band: every layout, on all the workers at once.
    void scanByBand();
    // Through the lines: layouts of one number of open cells at a time, with
    // the lines of only those they can meet looked up.
    void scanByLines();
    // Layout x against the later layouts before `end` it may come near.
    void meet(unsigned worker, std::size_t x, std::size_t end);
    // Picks the axis of x whose first lines the fewest later layouts share,
    // and notes which axes have too few lines to be sure of sharing one.
    void pickAxis(Meeting& m) const;
    // The later layouts before `end` that share a first line of the picked
    // axis, each once, under the symmetries their axes leave.
    void meetBySharedLines(Meeting& m, std::size_t end);
    // x has too few lines to be sure of sharing one: every later layout of
    // the window.
    void meetWindow(Meeting& m, std::size_t end);
    // Each number of open cells from x's to `limit` more, the boxes within
    // the limit.
    void meetBand(Meeting& m);
    // The symmetries that pair each axis of x with an axis of y that shares
    // one of its first lines (any, for an axis with too few).
    std::uint16_t symmetriesByAxes(const Meeting& m, std::size_t y) const;
    // A pair met through the band: its tokens first, then every symmetry.
    void considerInBand(Meeting& m, std::size_t y);
    // A pair whose tokens may match, under the symmetries `byAxes`: the
    // cheap bounds, then the placement search under those they leave.
    void consider(Meeting& m, std::size_t y, std::uint16_t byAxes);
    // Calls the settings' progress, from the calling thread.
    void tick() const;
    // The place after the last from `from` on with at most `open` open cells.
    std::size_t pastOpen(std::size_t from, std::int32_t open) const;

    // Puts `areas` into `order` while it lives, and back as they were after.
    class LaidOut {
      public:
        LaidOut(std::vector<NearArea>& areas, const std::vector<std::size_t>& order)
            : areas_(areas), order_(order) {
            permute(areas_, order_, false);
        }
        ~LaidOut() { permute(areas_, order_, true); }
        LaidOut(const LaidOut&) = delete;
        LaidOut& operator=(const LaidOut&) = delete;

      private:
        std::vector<NearArea>& areas_;
        const std::vector<std::size_t>& order_;
    };

    // The scratch and the findings of one worker, a cache line apart from
    // the next worker's: written side by side, every write would take the
    // line from the other core.
    struct alignas(64) Worker {
        PlacementSearch search;
        ContentBound bound;
        std::vector<LayoutPair> found;
        std::vector<std::uint32_t> met;  // the x that last met each y
        // The later layouts that kept each token of x's first lines, by axis.
        std::array<std::vector<std::span<const std::uint64_t>>, 3> later;
        NearStatistics statistics;
    };

    // One layout x against those after it: x has the fewest open cells of
    // any pair it meets, so its relative bound is the pair's.
    struct Meeting {
        static constexpr std::size_t NO_AXIS = 3;

        Worker& w;
        std::size_t x;
        const NearArea& a;
        std::int32_t limit;
        bool drawn = false;            // x's area is the placement search's A
        bool bounded = false;          // x's lines are the content bound's A
        std::size_t lookUp = NO_AXIS;  // the axis whose first lines are looked up
        std::uint64_t maps[3] = {};    // x's kept tokens, a bit each, by axis
        unsigned anyPairing = 0;       // the meetings of axes with too few lines
    };

    const NearSettings& settings_;
    std::vector<NearArea>& areas_;
    const std::vector<std::size_t> order_;
    const std::vector<bool> hasChecked_;       // by place
    const std::vector<std::int32_t> groupAt_;  // by place
    const LaidOut laidOut_;
    // For small bounds the layouts that share a rare line are far fewer
    // than those in the band; the index says whether it pays.
    LineIndex lines_;
    const bool byLines_;
    // Where the lines do not pick the candidates, nearly every pair of the
    // band is ruled out by what its lines hold; the counts are only made
    // then, as they cost more memory than the line index saves.
    std::optional<LineContents> contents_;
    std::vector<Worker> workers_;
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> relations_{0};
};

}  // namespace krovane::near
