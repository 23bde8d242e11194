// The packed key of a layout: one 3-bit code per cell in row-major order,
// with run-length shortcuts for floor and wall, packed most significant bit
// first. It records neither the width nor the player.
#pragma once

#include <cstdint>
#include <vector>

#include "collection/level.h"

namespace krovane {

inline constexpr std::uint8_t KEY_FLOOR = 0;
inline constexpr std::uint8_t KEY_BOX = 1;
inline constexpr std::uint8_t KEY_GOAL = 2;
inline constexpr std::uint8_t KEY_BOX_ON_GOAL = 3;
inline constexpr std::uint8_t KEY_WALL = 4;
inline constexpr std::uint8_t KEY_WALL_PAIR = 5;
inline constexpr std::uint8_t KEY_WALL_RUN = 6;
inline constexpr std::uint8_t KEY_FLOOR_RUN = 7;

// Packs `cellCount` cells into `key` (replacing its content) and returns the
// key length in bytes. The packer keeps the cells' codes between calls, so
// packing allocates nothing once the buffer has grown; one per thread.
class KeyPacker {
  public:
    std::int32_t packKey(const CellCode* cells, std::int32_t cellCount,
                         std::vector<std::uint8_t>& key);

  private:
    std::vector<std::uint8_t> codes_;
};

// One-off packing with a packer of its own, for tests.
std::int32_t packKey(const CellCode* cells, std::int32_t cellCount, std::vector<std::uint8_t>& key);

// The 3-bit code of one cell: KEY_WALL (plus 2 with the goal bit) for any
// wall code, otherwise the box and goal bits.
std::uint8_t cellKeyCode(CellCode cell);

// Bytes a code buffer needs behind its last code for packCodes.
inline constexpr std::size_t CODE_PADDING = 72;

// packKey for cells already turned into codes; `codes` must have
// CODE_PADDING writable bytes behind the last code.
std::int32_t packCodes(std::uint8_t* codes, std::size_t count, std::vector<std::uint8_t>& key);

// Shorter keys order first; equal lengths compare as unsigned bytes.
int compareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t lengthA,
                std::int32_t lengthB);

}  // namespace krovane
