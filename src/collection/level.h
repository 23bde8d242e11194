// One parsed level: its bordered hexagonal grid, the player's start cell, the
// lines it came from, its metadata and, once computed, its canonical form.
// The level owns its cells and its canonical form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace krovane {

// One byte per cell: bits 0-4 terrain, bit 5 box, bit 6 goal.
using CellCode = std::uint8_t;

inline constexpr CellCode CELL_FLOOR = 0;
inline constexpr CellCode CELL_WALL = 1;
inline constexpr CellCode CELL_BLOCKED = 30;
inline constexpr CellCode CELL_BOX = 32;
inline constexpr CellCode CELL_GOAL = 64;
inline constexpr CellCode CELL_BOX_ON_GOAL = 96;
inline constexpr CellCode CELL_OUTSIDE = 255;

inline constexpr CellCode TERRAIN_MASK = 0x1F;
inline constexpr CellCode BOX_BIT = 0x20;
inline constexpr CellCode GOAL_BIT = 0x40;

// A key that may be absent: a null pointer means "none", which differs from a
// present key of any length.
using KeyBuffer = std::unique_ptr<std::uint8_t[]>;

// A canonical form's fields besides its key bytes: the chosen orientation's
// size and the player's cell in it, which of the twelve orientations it is,
// and the key's length. Shared by the form a level owns and the form an
// index entry holds (index/entry_store.h), which differ only in who keeps
// the key bytes.
struct CanonicalFields {
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
    // Row * canonicalWidth + column in the chosen orientation.
    std::int32_t canonicalPlayerCell = 0;
    // 0-5 turns, plus 8 when mirrored.
    std::int32_t variantCode = 0;
    std::int32_t keyLength = 0;
};

// The canonical form of a level (computed in canonical/canonical_form.h):
// the packed key of its chosen orientation with the fields above. Levels
// that are the same puzzle have equal keys and sizes.
struct CanonicalForm : CanonicalFields {
    KeyBuffer keyBytes;
};

class Level {
  public:
    Level() = default;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    virtual ~Level() = default;

    // Line and level numbers are 64-bit so that huge files cannot wrap them.
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::int64_t levelNumber = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t playerCell = -1;
    bool mouse = true;
    // Set instead of a grid when the level exceeds the size limits; such a
    // level has no cells and no player.
    bool tooLarge = false;
    std::string author;
    std::string title;
    std::vector<CellCode> cells;
    // Empty until computed, and again once handed to an index entry; also
    // empty for a level that has none (no player inside the border).
    std::optional<CanonicalForm> canonicalForm;
};

// Copies the grid fields, the level number and the mouse flag; nothing else.
std::unique_ptr<Level> copyLevel(const Level& source);

}  // namespace krovane
