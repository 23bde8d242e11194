#include "canonical/packed_key.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The codes of one run of 1 to 15 equal cells, packed first code highest.
struct RunCodes {
    std::uint64_t bits;
    std::uint32_t length;  // in bits, 3 per code
};

// Floor and wall runs take their shortcuts; every other code repeats.
constexpr RunCodes runCodes(std::uint8_t code, int n) {
    std::uint8_t codes[16] = {};
    int count = 0;
    auto put = [&](int c) { codes[count++] = static_cast<std::uint8_t>(c); };
    while (n > 0) {
        if (n == 1 || (code != KEY_FLOOR && code != KEY_WALL)) {
            for (; n > 0; --n) put(code);
        } else if (code == KEY_FLOOR) {
            if (n == 2) {
                put(KEY_FLOOR);
                put(KEY_FLOOR);
                n = 0;
            } else {
                const int extra = n - 3 < 7 ? n - 3 : 7;
                put(KEY_FLOOR_RUN);
                put(extra);
                n -= 3 + extra;
            }
        } else if (n <= 5) {
            constexpr std::uint8_t SHORT_WALLS[6][2] = {{0, 0}, {0, 0}, {5, 9},
                                                        {4, 5}, {5, 5}, {5, 4}};
            put(SHORT_WALLS[n][0]);
            if (SHORT_WALLS[n][1] != 9) put(SHORT_WALLS[n][1]);
            n = 0;
        } else {
            const int extra = n - 6 < 7 ? n - 6 : 7;
            put(KEY_WALL_RUN);
            put(extra);
            n -= 6 + extra;
        }
    }
    RunCodes result{0, 0};
    for (int i = 0; i < count; ++i) {
        result.bits = (result.bits << 3) | codes[i];
        result.length += 3;
    }
    return result;
}

constexpr int MAX_TABLE_RUN = 15;

constexpr std::array<std::array<RunCodes, MAX_TABLE_RUN + 1>, 8> makeRunTable() {
    std::array<std::array<RunCodes, MAX_TABLE_RUN + 1>, 8> table{};
    for (int code = 0; code < 8; ++code) {
        for (int n = 1; n <= MAX_TABLE_RUN; ++n) {
            table[static_cast<std::size_t>(code)][static_cast<std::size_t>(n)] =
                runCodes(static_cast<std::uint8_t>(code), n);
        }
    }
    return table;
}

constexpr auto RUN_TABLE = makeRunTable();

// Appends 3-bit codes to a byte buffer, most significant bit first, whole
// bytes at a time: the buffer keeps 8 bytes of slack behind the key.
class KeyWriter {
  public:
    explicit KeyWriter(std::uint8_t* out) : start_(out), writePos_(out) {}

    void putRun(std::uint8_t code, std::size_t n) {
        // Long runs are split from the front exactly as the shortcuts say:
        // floor runs in pieces of 10 (7 7), wall runs of 13 (6 7).
        while (n > MAX_TABLE_RUN) {
            const std::size_t piece = code == KEY_FLOOR  ? 10
                                      : code == KEY_WALL ? 13
                                                         : MAX_TABLE_RUN;
            putCodes(RUN_TABLE[code][piece]);
            n -= piece;
        }
        putCodes(RUN_TABLE[code][n]);
    }

    // Completes a partly filled last byte with zero bits; returns the length.
    std::size_t finishCodes() {
        if (pending_ > 0) *writePos_++ = static_cast<std::uint8_t>(bits_ << (8 - pending_));
        pending_ = 0;
        return static_cast<std::size_t>(writePos_ - start_);
    }

  private:
    void putCodes(const RunCodes& codes) {
        bits_ = (bits_ << codes.length) | codes.bits;
        pending_ += codes.length;
        // Store the pending bits left-aligned, big-endian, and keep the
        // bits of the last partial byte.
        std::uint64_t aligned = bits_ << (64 - pending_);
        if constexpr (std::endian::native == std::endian::little) {
            aligned = __builtin_bswap64(aligned);
        }
        std::memcpy(writePos_, &aligned, sizeof aligned);
        writePos_ += pending_ / 8;
        pending_ %= 8;
    }

    std::uint8_t* start_;
    std::uint8_t* writePos_;
    std::uint64_t bits_ = 0;
    std::uint32_t pending_ = 0;  // bits not yet written out, 0 to 7
};

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Bit j set when byte j of x (as stored in memory) is not zero; every byte
// of x must be below 0x80.
unsigned nonZeroBytes(std::uint64_t x) {
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    const std::uint64_t high = ((x + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ull) >> 56);
}

}  // namespace

std::uint8_t cellKeyCode(CellCode cell) {
    return CELL_KEY_CODES[cell];
}

std::int32_t KeyPacker::packKey(const CellCode* cells, std::int32_t cellCount,
                                std::vector<std::uint8_t>& key) {
    const std::size_t count = static_cast<std::size_t>(std::max(cellCount, 0));
    codes_.resize(count + CODE_PADDING);
    std::uint8_t* codes = codes_.data();
    for (std::size_t i = 0; i < count; ++i) codes[i] = CELL_KEY_CODES[cells[i]];
    return packCodes(codes, count, key);
}

std::int32_t packKey(const CellCode* cells, std::int32_t cellCount,
                     std::vector<std::uint8_t>& key) {
    KeyPacker packer;
    return packer.packKey(cells, cellCount, key);
}

std::int32_t packCodes(std::uint8_t* codes, std::size_t count, std::vector<std::uint8_t>& key) {
    key.resize((3 * count + 7) / 8 + 8);
    KeyWriter writer(key.data());

    // A run ends wherever the next code differs; a code of 8 after the last
    // cell ends the last run, and the padding stays below 0x80.
    codes[count] = 8;
    std::memset(codes + count + 1, 0, CODE_PADDING - 1);
    // Run ends are gathered 64 cells at a time, always eight words (the
    // padding covers the reads past the end, the mask drops them), so that
    // the loops end, and mispredict, once per 64 cells rather than once per 8.
    std::size_t runStart = 0;
    for (std::size_t base = 0; base < count; base += 64) {
        const std::size_t limit = std::min<std::size_t>(64, count - base);
        std::uint64_t ends = 0;
        for (std::size_t k = 0; k < 64; k += 8) {
            const std::uint8_t* at = codes + base + k;
            ends |= std::uint64_t{nonZeroBytes(load64(at) ^ load64(at + 1))} << k;
        }
        if (limit < 64) ends &= (std::uint64_t{1} << limit) - 1;
        while (ends != 0) {
            const std::size_t last = base + static_cast<std::size_t>(__builtin_ctzll(ends));
            ends &= ends - 1;
            writer.putRun(codes[last], last + 1 - runStart);
            runStart = last + 1;
        }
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
