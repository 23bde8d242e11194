#include "canonical/packed_key.h"

#include <algorithm>
#include <cstring>

namespace krovane {

namespace {

std::uint8_t cellKeyCode(CellCode b) {
    std::uint8_t code =
        (b & TERRAIN_MASK) != 0 ? KEY_WALL : ((b & BOX_BIT) != 0 ? KEY_BOX : KEY_FLOOR);
    if ((b & GOAL_BIT) != 0) code += 2;
    return code;
}

// Appends 3-bit codes to a byte string, most significant bit first.
class KeyWriter {
  public:
    explicit KeyWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void putCode(std::uint8_t code) {
        bits_ = (bits_ << 3) | code;
        pending_ += 3;
        if (pending_ >= 8) {
            pending_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(bits_ >> pending_));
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
                putCode(static_cast<std::uint8_t>(extra));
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
                putCode(static_cast<std::uint8_t>(extra));
                n -= 6 + extra;
            }
            if (n == 0) return;
        }
    }

    // Completes a partly filled last byte with zero bits.
    void finishCodes() {
        if (pending_ > 0) out_.push_back(static_cast<std::uint8_t>(bits_ << (8 - pending_)));
        pending_ = 0;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t bits_ = 0;
    int pending_ = 0;  // bits not yet written out, 0 to 7
};

}  // namespace

std::int32_t packKey(const CellCode* cells, std::int32_t cellCount,
                     std::vector<std::uint8_t>& key) {
    key.clear();
    key.reserve((3 * static_cast<std::size_t>(std::max(cellCount, 0)) + 7) / 8);
    KeyWriter writer(key);
    std::int32_t i = 0;
    while (i < cellCount) {
        const std::uint8_t code = cellKeyCode(cells[i]);
        std::int32_t run = 1;
        while (i + run < cellCount && cellKeyCode(cells[i + run]) == code) ++run;
        writer.putRun(code, run);
        i += run;
    }
    writer.finishCodes();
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
