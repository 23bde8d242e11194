#include "canonical/packed_key.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace krovane {

namespace {

// The 3-bit code of every cell byte: wall (low five bits set) or open, plus
// the box and goal bits.
constexpr std::array<std::uint8_t, 256> makeCellKeyCodes() {
    std::array<std::uint8_t, 256> codes{};
    for (int b = 0; b < 256; ++b) {
        std::uint8_t code =
            (b & TERRAIN_MASK) != 0 ? KEY_WALL : ((b & BOX_BIT) != 0 ? KEY_BOX : KEY_FLOOR);
        if ((b & GOAL_BIT) != 0) code += 2;
        codes[static_cast<std::size_t>(b)] = code;
    }
    return codes;
}

constexpr std::array<std::uint8_t, 256> CELL_KEY_CODES = makeCellKeyCodes();

// Appends 3-bit codes to a byte buffer, most significant bit first. The
// buffer has room for one code per cell, which no run exceeds.
class KeyWriter {
  public:
    explicit KeyWriter(std::uint8_t* out) : start_(out), writePos_(out) {}

    void putCode(std::uint32_t code) {
        bits_ = (bits_ << 3) | code;
        pending_ += 3;
        if (pending_ >= 8) {
            pending_ -= 8;
            *writePos_++ = static_cast<std::uint8_t>(bits_ >> pending_);
        }
    }

    void putRun(std::uint8_t code, std::int32_t n) {
        for (;;) {
            if (n == 1 || (code != KEY_FLOOR && code != KEY_WALL)) {
                while (n-- > 0) putCode(code);
                return;
            }
            if (code == KEY_FLOOR) {
                if (n == 2) {
                    putCode(KEY_FLOOR);
                    putCode(KEY_FLOOR);
                    return;
                }
                const std::int32_t extra = std::min(n - 3, 7);
                putCode(KEY_FLOOR_RUN);
                putCode(static_cast<std::uint32_t>(extra));
                n -= 3 + extra;
            } else {
                switch (n) {
                    case 2:
                        putCode(KEY_WALL_PAIR);
                        return;
                    case 3:
                        putCode(KEY_WALL);
                        putCode(KEY_WALL_PAIR);
                        return;
                    case 4:
                        putCode(KEY_WALL_PAIR);
                        putCode(KEY_WALL_PAIR);
                        return;
                    case 5:
                        putCode(KEY_WALL_PAIR);
                        putCode(KEY_WALL);
                        return;
                    default:
                        break;
                }
                const std::int32_t extra = std::min(n - 6, 7);
                putCode(KEY_WALL_RUN);
                putCode(static_cast<std::uint32_t>(extra));
                n -= 6 + extra;
            }
            if (n == 0) return;
        }
    }

    // Completes a partly filled last byte with zero bits; returns the length.
    std::size_t finishCodes() {
        if (pending_ > 0) *writePos_++ = static_cast<std::uint8_t>(bits_ << (8 - pending_));
        pending_ = 0;
        return static_cast<std::size_t>(writePos_ - start_);
    }

  private:
    std::uint8_t* start_;
    std::uint8_t* writePos_;
    std::uint32_t bits_ = 0;
    int pending_ = 0;  // bits not yet written out, 0 to 7
};

}  // namespace

std::int32_t packKey(const CellCode* cells, std::int32_t cellCount,
                     std::vector<std::uint8_t>& key) {
    const std::size_t count = static_cast<std::size_t>(std::max(cellCount, 0));
    key.resize((3 * count + 7) / 8 + 1);
    KeyWriter writer(key.data());
    if (count > 0) {
        std::uint8_t code = CELL_KEY_CODES[cells[0]];
        std::int32_t run = 1;
        for (std::size_t i = 1; i < count; ++i) {
            const std::uint8_t next = CELL_KEY_CODES[cells[i]];
            if (next == code) {
                ++run;
                continue;
            }
            writer.putRun(code, run);
            code = next;
            run = 1;
        }
        writer.putRun(code, run);
    }
    key.resize(writer.finishCodes());
    return static_cast<std::int32_t>(key.size());
}

int compareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t lengthA,
                std::int32_t lengthB) {
    if (lengthA != lengthB) return lengthA > lengthB ? 1 : -1;
    if (lengthA <= 0) return 0;
    const int order = std::memcmp(a, b, static_cast<std::size_t>(lengthA));
    return (order > 0) - (order < 0);
}

}  // namespace krovane
