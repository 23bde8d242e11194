// The canonical form of a level: the smallest packed key among the twelve
// orientations of the player's area, with that orientation's size, player
// cell and symmetry code. Levels that are the same puzzle turned, mirrored,
// moved or decorated differently outside the player's reach get equal forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "canonical/canonical_fields.h"
#include "canonical/hex_grid.h"
#include "canonical/hex_walk.h"
#include "canonical/layout_transforms.h"
#include "canonical/packed_key.h"
#include "collection/level.h"

namespace krovane::canonical {

// The least room a form's key bytes are given, so that a form done with can
// lend its buffer to the next one: keys of levels as people draw them fit.
inline constexpr std::size_t KEY_BUFFER_BYTES = 64;

// Everything computing canonical forms reuses from level to level: the
// walk, the orientations' cells, the key packer and the whole-grid
// transforms' rotation table. Computing allocates nothing once the buffers
// have grown to the largest level seen. Not shared between threads: each
// worker holds its own.
class CanonicalWorkspace {
  public:
    // The fast form: the area's open cells are placed in each orientation's
    // tight grid directly, without turning whole grids. It must equal
    // computeCanonicalFormByTransforms field for field and key for key
    // (tests/canonical/canonical_form_test.cpp, fuzz/fuzz_canonical.cpp).
    //
    // Fallback: an area that reaches the first or last inner column goes to
    // computeCanonicalFormByTransforms. Realigning an odd number of top rows
    // can then pull a border cell into the trimmed grid, which the key
    // records unlike a wall; only the whole-grid procedures reproduce that.
    //
    // No form (nullopt) for a level without cells or with its player outside
    // the border's inner ring. When `cells` is given it receives the chosen
    // orientation's canonicalWidth * canonicalHeight cells. `spareKey` may
    // hold the key buffer of a form a workspace gave before: the new key is
    // written there when it fits, so that a caller that hands buffers back
    // allocates no key per level.
    std::optional<CanonicalForm> computeCanonicalForm(
        const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr,
        KeyBuffer* spareKey = nullptr);

    // The whole-grid procedure: the area grid, its mirror image, each trimmed, then five
    // turns of each, every orientation turned and trimmed as a whole grid.
    // Gives the same fields as the fast form, and the same cells up to the
    // two wall codes.
    std::optional<CanonicalForm> computeCanonicalFormByTransforms(
        const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr,
        KeyBuffer* spareKey = nullptr);

    // The walker, for callers that walk the same levels (player reach).
    HexWalk& walk() { return walk_; }

    // How many forms this workspace gave by the fast path and by handing
    // the level to the whole-grid procedure, so that a comparison of the two can show
    // it compared two different computations.
    struct PathCounts {
        std::uint64_t fast = 0;
        std::uint64_t fallback = 0;
        // Orientations of the fast path dropped on their code count alone.
        std::uint64_t countedOut = 0;
        // Orientations of the fast path placed in 16-bit lanes.
        std::uint64_t narrow = 0;
        // Orientations of the fast path taken as another's cells reversed.
        std::uint64_t reversed = 0;
        // Orientations whose listing stopped where they ordered after the
        // best of the same key length.
        std::uint64_t listedOut = 0;
    };
    const PathCounts& pathCounts() const { return pathCounts_; }

    // How many forms had to tell orientations with identical grids apart
    // by the player's region (boards with a symmetry).
    std::uint64_t tieBreaks() const { return tieBreaks_; }

    // A buffer for callers to receive cells in and copy them out of: handed
    // to computeCanonicalForm again and again, it never allocates once grown.
    std::vector<collection::CellCode>& cellBuffer() { return cellBuffer_; }

  private:
    // The cells of the player's area in one orientation, in doubled
    // coordinates; a structure of arrays, so that turning is a plain loop
    // the compiler can vectorise. Cell i of every orientation is the same
    // level cell, whose codes are in areaCodes_ and areaKeyCodes_.
    struct AreaPoints {
        std::vector<std::int32_t> x;
        std::vector<std::int32_t> y;
    };

    using Bounds = hex::Bounds;
    using Extents = hex::Extents;

    static Extents extentsOf(const AreaPoints& area);
    bool listAreaByRows(const collection::Level& level);
    template <typename Coordinate>
    void listRows(const collection::Level& level, std::span<const std::uint64_t> rows,
                  Coordinate* xs, Coordinate* ys);
    void padArea();
    bool listAreaByWalk(const collection::Level& level);
    void resizeArea(std::size_t count);
    void keepAreaCell(std::size_t slot, hex::DoubledPoint at, collection::CellCode code);
    // Where an orientation's cells land in its tight grid.
    struct Placement {
        explicit Placement(const Bounds& bounds);

        std::int32_t column(std::int32_t x, std::int32_t y) const {
            return hex::columnOf(hex::translate({x, y}, -minY, -minY)) - minColumn;
        }
        std::size_t index(std::int32_t x, std::int32_t y) const {
            return static_cast<std::size_t>(y * width + ((x - minY) >> 1) + origin);
        }

        std::int32_t minY;
        std::int32_t minColumn = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t origin = 0;
    };

    // An orientation whose key and size equal the best one's: its grid is the
    // same, and only where it puts the player's region tells it apart.
    struct Tie {
        std::int32_t variantCode;
        Bounds bounds;
        std::int32_t playerColumn;
        std::int32_t playerRow;
    };

    template <int TURNS>
    void slotCells(const AreaPoints& area, const Placement& at);
    void slotCells(const AreaPoints& area, int turns, const Placement& at);
    void placeOrientation(bool mirrored, int turns, const Bounds& bounds, hex::DoubledPoint player,
                          std::int32_t variantCode);
    bool placeCells(bool mirrored, int turns, const Placement& at, const std::uint8_t* values,
                    std::uint8_t* grid);
    bool placeNarrowly(bool mirrored, int turns, const Placement& at, const std::uint8_t* values,
                       std::uint8_t* grid) const;
    const AreaPoints& widePoints(bool mirrored);
    void evaluateOrientations();
    void placeBestCells();
    void evaluateVariant(const LevelVariant& variant, bool keepCells);
    bool offerCandidate(std::int32_t width, std::int32_t height, std::int32_t playerColumn,
                        std::int32_t playerRow, std::int32_t variantCode, std::int32_t regionCell,
                        const Bounds& bounds);
    void settleTies(const collection::Level& level);
    std::int32_t regionCellOf(std::int32_t variantCode, const Bounds& bounds) const;
    std::optional<CanonicalForm> takeBest(std::vector<collection::CellCode>* cells,
                                          KeyBuffer* spareKey);

    HexWalk walk_;
    AreaPoints plain_;
    // The extents of the area's points, found as they are listed.
    Extents extents_;
    // The area's points in 16 bits, when they fit; then the 32-bit points
    // are made only if a placement needs them.
    struct NarrowPoints {
        std::vector<std::int16_t> x;
        std::vector<std::int16_t> y;
        bool usable = false;
    };
    NarrowPoints narrow_;
    std::size_t areaCount_ = 0;
    bool widePointsMade_ = false;
    AreaPoints mirrored_;
    std::vector<collection::CellCode> areaCodes_;
    std::vector<std::uint8_t> areaKeyCodes_;
    // One of the twelve orientations of the fast path: its cells' key codes
    // in its tight grid, and how many codes its key has (DROPPED once it is
    // sure to lose, -1 when only listing can tell).
    struct Orientation {
        std::vector<std::uint8_t> codes;
        std::int64_t codeCount = 0;
        Bounds bounds{};
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t playerColumn = 0;
        std::int32_t playerRow = 0;
        std::int32_t variantCode = 0;
        // The orientation whose cells these are in reverse order, or -1.
        std::int32_t reverseOf = -1;

        std::size_t cellCount() const {
            return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        }
    };
    static constexpr std::int64_t DROPPED = -2;

    // Each area cell's place in the orientation being placed.
    std::vector<std::int32_t> slots_;
    std::array<Orientation, 12> orientations_;
    std::int32_t placedCount_ = 0;
    // Where each variant code's orientation is in orientations_.
    std::array<std::int32_t, 16> placedIndex_{};
    // The shortest key length, in bytes, among the orientations counted.
    std::int32_t shortestKey_ = 0;
    KeyCodes candidate_;
    // The best orientation so far: its key codes, its size, player and
    // code, and its cells only when the caller wants them.
    KeyCodes bestCodes_;
    LevelVariant best_;
    Bounds bestBounds_{};
    std::int32_t bestRegionCell_ = -1;
    bool bestPresent_ = false;
    // Orientations that tied with the best, in evaluation order, and the
    // player's box-free region in level coordinates, listed only for them.
    std::vector<Tie> ties_;
    std::vector<hex::DoubledPoint> region_;
    KeyPacker packer_;
    TransformScratch transforms_;
    LevelVariant plainVariant_;
    LevelVariant mirroredVariant_;
    PathCounts pathCounts_;
    std::uint64_t tieBreaks_ = 0;
    std::vector<collection::CellCode> cellBuffer_;
};

// The first cell, in row order, of the box-free region around `playerCell`
// in a `width` x `height` grid of canonical cells (row * width + column);
// `playerCell` itself when it is not free.
std::int32_t playerRegionCell(const std::vector<collection::CellCode>& cells, std::int32_t width,
                              std::int32_t height, std::int32_t playerCell, HexWalk& walk);

// One-off computations with a workspace of their own, for tests and tools.
std::optional<CanonicalForm> computeCanonicalForm(
    const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr);
std::optional<CanonicalForm> computeCanonicalFormByTransforms(
    const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr);

}  // namespace krovane::canonical
