// The packed key of a layout: one 3-bit code per cell in row-major order,
// with run-length shortcuts for floor and wall, packed most significant bit
// first. It records neither the width nor the player.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "collection/level.h"

namespace krovane::canonical {

inline constexpr std::uint8_t KEY_FLOOR = 0;
inline constexpr std::uint8_t KEY_BOX = 1;
inline constexpr std::uint8_t KEY_GOAL = 2;
inline constexpr std::uint8_t KEY_BOX_ON_GOAL = 3;
inline constexpr std::uint8_t KEY_WALL = 4;
inline constexpr std::uint8_t KEY_WALL_PAIR = 5;
inline constexpr std::uint8_t KEY_WALL_RUN = 6;
inline constexpr std::uint8_t KEY_FLOOR_RUN = 7;

// A key's codes, one per byte, before they are packed. Code lists compare
// with compareKeyCodes exactly as their packed keys compare with
// compareKeys, so orientations can be compared as codes and only the
// winner packed.
// The bytes of a key of `codes` codes: three bits a code, rounded up.
constexpr std::int32_t packedKeyLength(std::int32_t codes) {
    return (3 * codes + 7) / 8;
}

struct KeyCodes {
    // `count` codes, then at least eight zero bytes.
    std::vector<std::uint8_t> codes;
    std::int32_t count = 0;

    std::int32_t keyLength() const { return packedKeyLength(count); }
};

// Bytes a code list needs behind its codes while it is written.
inline constexpr std::size_t KEY_CODE_PADDING = 24;

// Packs `cellCount` cells into `key` (replacing its content) and returns the
// key length in bytes. The packer keeps the cells' codes between calls, so
// packing allocates nothing once the buffers have grown; one per thread.
class KeyPacker {
  public:
    std::int32_t packKey(const collection::CellCode* cells, std::int32_t cellCount,
                         std::vector<std::uint8_t>& key);
    // The codes packKey would pack.
    void listCodes(const collection::CellCode* cells, std::int32_t cellCount, KeyCodes& out);

  private:
    std::vector<std::uint8_t> codes_;
    KeyCodes scratch_;
};

// One-off packing with a packer of its own, for tests.
std::int32_t packKey(const collection::CellCode* cells, std::int32_t cellCount,
                     std::vector<std::uint8_t>& key);

// The 3-bit code of every cell byte: wall (low five bits set) or open, plus
// the box and goal bits.
constexpr std::array<std::uint8_t, 256> makeCellKeyCodes() {
    std::array<std::uint8_t, 256> codes{};
    for (int b = 0; b < 256; ++b) {
        const auto cell = static_cast<collection::CellCode>(b);
        std::uint8_t code =
            collection::isWall(cell) ? KEY_WALL : (collection::hasBox(cell) ? KEY_BOX : KEY_FLOOR);
        if (collection::hasGoal(cell)) code += 2;
        codes[static_cast<std::size_t>(b)] = code;
    }
    return codes;
}

inline constexpr std::array<std::uint8_t, 256> CELL_KEY_CODES = makeCellKeyCodes();

// The 3-bit code of one cell: KEY_WALL (plus 2 with the goal bit) for any
// wall code, otherwise the box and goal bits.
inline std::uint8_t cellKeyCode(collection::CellCode cell) {
    return CELL_KEY_CODES[cell];
}

// Bytes a cell code buffer needs behind its last code for listKeyCodes.
inline constexpr std::size_t CODE_PADDING = 72;

// Lists the key codes of cells already turned into codes; `codes` must have
// CODE_PADDING writable bytes behind the last code. Gives up, returning
// false with `out` unfinished, as soon as the key is sure to be longer than
// maxKeyLength bytes: such a key loses to one of that length anyway. Given
// a `rival` whose key has the same length in bytes as this one's, it also
// gives up as soon as the codes listed order after the rival's.
bool listKeyCodes(std::uint8_t* codes, std::size_t count, KeyCodes& out, std::int32_t maxKeyLength,
                  const KeyCodes* rival = nullptr);

// How many codes listKeyCodes would list, counted from masks of the cells
// without listing them; same preconditions. Stops with a count above
// `limit` as soon as the count passes it. -1 when the cells hold a floor run
// longer than ten cells or a wall run longer than thirteen, whose codes only
// the listing counts.
std::int64_t countKeyCodes(std::uint8_t* codes, std::size_t count, std::int64_t limit);

// Writes the packed key of `codes`, keyLength() bytes, to `key`. The code
// list is packed in place, so it is left empty.
void packKeyCodes(KeyCodes& codes, std::uint8_t* key);

// Orders code lists as their packed keys.
int compareKeyCodes(const KeyCodes& a, const KeyCodes& b);

// Shorter keys order first; equal lengths compare as unsigned bytes.
int compareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t lengthA,
                std::int32_t lengthB);

}  // namespace krovane::canonical
