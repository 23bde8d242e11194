// The second step of the fast canonical form: the listed area placed in the
// tight grid of each of its twelve orientations (the plain and mirrored
// points turned 0-5 times) as key codes, walls where no open cell lands.
// Each orientation's key codes are counted from masks as it is placed, and
// one sure to give a longer key than the shortest counted so far is dropped
// without being listed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "canonical/area_listing.h"
#include "canonical/hex_grid.h"
#include "canonical/tight_grid.h"
#include "collection/level.h"

namespace krovane::canonical {

struct CanonicalStatistics;

// One of the twelve orientations of the fast path: its cells' key codes in
// its tight grid, and how many codes its key has (DROPPED once it is sure
// to lose, -1 when only listing can tell).
struct Orientation {
    static constexpr std::int64_t DROPPED = -2;

    std::vector<std::uint8_t> codes;
    std::int64_t codeCount = 0;
    hex::Bounds bounds{};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t playerColumn = 0;
    std::int32_t playerRow = 0;
    std::int32_t variantCode = 0;
    // The orientation whose cells these are in reverse order, or -1: its
    // codes are made by reverseHalfTurn, only if it is listed.
    std::int32_t reverseOf = -1;

    std::size_t cellCount() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
};

class OrientationPlacement {
  public:
    // Places the twelve orientations of `area` with the player at `player`
    // (doubled coordinates), in variant-code order within the plain and the
    // mirrored chains: the plain and mirrored ones first, then five turns
    // of each.
    void placeTwelve(AreaListing& area, hex::DoubledPoint player, CanonicalStatistics& statistics);

    // The orientations placed, in the order they were placed.
    std::span<Orientation> placed() { return {orientations_.data(), placedCount_}; }
    // The shortest key length, in bytes, among the orientations counted.
    std::int32_t shortestKey() const { return shortestKey_; }
    // Gives an orientation taken as another's cells reversed its codes.
    void reverseHalfTurn(Orientation& o) const;

    // Writes the cell codes of the orientation `variantCode`, placed at
    // `bounds`, into `cells`, sized to its tight grid (walls elsewhere).
    void placeAreaCells(AreaListing& area, std::int32_t variantCode, const hex::Bounds& bounds,
                        std::vector<collection::CellCode>& cells);

  private:
    // Places one orientation and counts its key codes.
    void placeOrientation(AreaListing& area, std::int32_t variantCode, const hex::Bounds& bounds,
                          hex::DoubledPoint player, CanonicalStatistics& statistics);
    // Writes one value per area cell where its cell lands, and says whether
    // that was done in 16-bit lanes.
    bool placeCells(AreaListing& area, bool mirrored, int turns, const TightGrid& at,
                    const std::uint8_t* values, std::uint8_t* grid);
    // The same from the 16-bit points, when they are kept and suffice.
    static bool placeNarrowly(const AreaListing& area, bool mirrored, int turns,
                              const TightGrid& at, const std::uint8_t* values, std::uint8_t* grid);
    // Where each 32-bit point lands after `turns` turns, into slots_.
    void slotCells(const AreaListing::Points& points, int turns, const TightGrid& at);
    template <int TURNS>
    void slotCells(const AreaListing::Points& points, const TightGrid& at);

    // Each area cell's place in the orientation being placed.
    std::vector<std::int32_t> slots_;
    std::array<Orientation, 12> orientations_;
    std::size_t placedCount_ = 0;
    // Where each variant code's orientation is in orientations_.
    std::array<std::int32_t, 16> placedIndex_{};
    std::int32_t shortestKey_ = 0;
};

}  // namespace krovane::canonical
