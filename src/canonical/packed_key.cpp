#include "canonical/packed_key.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "support/simd.h"

namespace krovane::canonical {

namespace {

// The codes of one run of 1 to 15 equal cells, one byte each, zero-filled
// behind the last.
struct RunCodes {
    std::uint8_t codes[16];
    std::uint8_t count;
};

// Floor and wall runs take their shortcuts; every other code repeats.
constexpr RunCodes runCodes(std::uint8_t code, int n) {
    RunCodes run{};
    auto put = [&run](int c) { run.codes[run.count++] = static_cast<std::uint8_t>(c); };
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
    return run;
}

constexpr int MAX_TABLE_RUN = 15;

// The table of runs of 1 to 15 cells, entry code * 16 + length: codes and
// their counts apart, so that both are found by shifts alone.
struct RunTable {
    std::uint8_t codes[8 * 16][16];
    std::uint8_t counts[8 * 16];
};

constexpr RunTable makeRunTable() {
    RunTable table{};
    for (int code = 0; code < 8; ++code) {
        for (int n = 1; n <= MAX_TABLE_RUN; ++n) {
            const RunCodes run = runCodes(static_cast<std::uint8_t>(code), n);
            for (int k = 0; k < 16; ++k) table.codes[code * 16 + n][k] = run.codes[k];
            table.counts[code * 16 + n] = run.count;
        }
    }
    return table;
}

constexpr RunTable RUN_TABLE = makeRunTable();

// Writes the codes of a run of 1 to 15 cells at `out` (16 bytes are written
// whatever the run) and returns the position behind them.
std::uint8_t* putShortRun(std::uint8_t* out, std::uint8_t code, std::size_t n) {
    const std::size_t entry = std::size_t{code} * 16 + n;
    std::memcpy(out, RUN_TABLE.codes[entry], 16);
    return out + RUN_TABLE.counts[entry];
}

// Any run: long runs are split from the front exactly as the shortcuts say,
// floor runs in pieces of 10 (7 7), wall runs of 13 (6 7). Rare, so kept out
// of the listing loop.
[[gnu::noinline]] std::uint8_t* putLongRun(std::uint8_t* out, std::uint8_t code, std::size_t n) {
    while (n > MAX_TABLE_RUN) {
        const std::size_t piece = code == KEY_FLOOR ? 10 : code == KEY_WALL ? 13 : MAX_TABLE_RUN;
        out = putShortRun(out, code, piece);
        n -= piece;
    }
    return putShortRun(out, code, n);
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Squeezes 3-bit codes held one per byte into bits, most significant first,
// in place: every eight codes become three bytes. Reading stays ahead of
// writing, eight bytes read before three (and one spare) are written.
// `stream` must hold eight zero bytes behind its last code.
void squeezeCodes(std::uint8_t* stream, std::int32_t codeCount) {
    constexpr std::uint64_t LOW_BYTES = 0x00FF00FF00FF00FFull;
    constexpr std::uint64_t LOW_HALVES = 0x0000FFFF0000FFFFull;
    std::uint8_t* out = stream;
    for (std::int32_t at = 0; at < codeCount; at += 8) {
        std::uint64_t x = load64(stream + at);
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        // Byte 0 is the first code: pairs, then fours, then all eight.
        x = (x & LOW_BYTES) << 3 | ((x >> 8) & LOW_BYTES);
        x = (x & LOW_HALVES) << 6 | ((x >> 16) & LOW_HALVES);
        const std::uint32_t bits = static_cast<std::uint32_t>((x & 0xFFFFFFFFu) << 12 | (x >> 32));
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits >> 16),
                                       static_cast<std::uint8_t>(bits >> 8),
                                       static_cast<std::uint8_t>(bits), 0};
        std::memcpy(out, bytes, sizeof bytes);
        out += 3;
    }
}

#if !KROVANE_SSE2
// Bit j set when byte j of x (as stored in memory) is not zero; every byte
// of x must be below 0x80.
unsigned nonZeroBytes(std::uint64_t x) {
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    const std::uint64_t high = ((x + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ull) >> 56);
}
#endif

// Bit k set when cell k of the 64 at `cells` ends a run: cell k + 1 holds
// another code. Reads 65 bytes.
std::uint64_t runEnds(const std::uint8_t* cells) {
#if KROVANE_SSE2
    std::uint64_t equal = 0;
    for (int k = 0; k < 64; k += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k + 1));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
        equal |= std::uint64_t{mask} << k;
    }
    return ~equal;
#else
    std::uint64_t ends = 0;
    for (std::size_t k = 0; k < 64; k += 8) {
        const std::uint8_t* cell = cells + k;
        ends |= std::uint64_t{nonZeroBytes(load64(cell) ^ load64(cell + 1))} << k;
    }
    return ends;
#endif
}

// Bit k set when cell k of the 64 at `cells` holds `code` (below 0x80).
std::uint64_t cellsHolding(const std::uint8_t* cells, std::uint8_t code) {
#if KROVANE_SSE2
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
    std::uint64_t holding = 0;
    for (int k = 0; k < 64; k += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k));
        const auto mask =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, wanted)));
        holding |= std::uint64_t{mask} << k;
    }
    return holding;
#else
    const std::uint64_t spread = 0x0101010101010101ull * code;
    std::uint64_t holding = 0;
    for (std::size_t k = 0; k < 64; k += 8) {
        holding |= std::uint64_t{~nonZeroBytes(load64(cells + k) ^ spread) & 0xFFu} << k;
    }
    return holding;
#endif
}

// A run ends wherever the next code differs; a code of 8 after the last
// cell ends the last run, and the padding stays below 0x80.
void endCodes(std::uint8_t* codes, std::size_t count) {
    codes[count] = 8;
    std::memset(codes + count + 1, 0, CODE_PADDING - 1);
}

// The 64 bits of `mask` moved up by 1 to 63 places, the top bits of the
// previous 64 cells' mask coming in at the bottom.
std::uint64_t shiftedIn(std::uint64_t mask, std::uint64_t previous, int places) {
    return mask << places | previous >> (64 - places);
}

}  // namespace

void KeyPacker::listCodes(const collection::CellCode* cells, std::int32_t cellCount,
                          KeyCodes& out) {
    const std::size_t count = static_cast<std::size_t>(std::max(cellCount, 0));
    codes_.resize(count + CODE_PADDING);
    std::uint8_t* codes = codes_.data();
    for (std::size_t i = 0; i < count; ++i) codes[i] = cellKeyCode(cells[i]);
    listKeyCodes(codes, count, out, INT32_MAX, nullptr);
}

std::int32_t KeyPacker::packKey(const collection::CellCode* cells, std::int32_t cellCount,
                                std::vector<std::uint8_t>& key) {
    listCodes(cells, cellCount, scratch_);
    const std::int32_t length = scratch_.keyLength();
    key.resize(static_cast<std::size_t>(length));
    packKeyCodes(scratch_, key.data());
    return length;
}

std::int32_t packKey(const collection::CellCode* cells, std::int32_t cellCount,
                     std::vector<std::uint8_t>& key) {
    KeyPacker packer;
    return packer.packKey(cells, cellCount, key);
}

bool listKeyCodes(std::uint8_t* codes, std::size_t count, KeyCodes& out, std::int32_t maxKeyLength,
                  const KeyCodes* rival) {
    // A run never takes more codes than it has cells; 16 bytes of slack for
    // the last run's copy, and eight zero codes behind the last.
    out.codes.resize(count + KEY_CODE_PADDING);
    std::uint8_t* const stream = out.codes.data();
    std::uint8_t* at = stream;
    // A key longer than maxKeyLength bytes has more than this many codes.
    const std::int64_t maxCodes = std::int64_t{maxKeyLength} * 8 / 3;

    endCodes(codes, count);
    // Run ends are gathered 64 cells at a time, always eight words (the
    // padding covers the reads past the end, the mask drops them), so that
    // the loops end, and mispredict, once per 64 cells rather than once per 8.
    std::size_t runStart = 0;
    std::size_t compared = 0;
    for (std::size_t base = 0; base < count; base += 64) {
        const std::size_t limit = std::min<std::size_t>(64, count - base);
        std::uint64_t ends = runEnds(codes + base);
        if (limit < 64) ends &= (std::uint64_t{1} << limit) - 1;
        while (ends != 0) {
            const std::size_t end = base + static_cast<unsigned>(__builtin_ctzll(ends)) + 1;
            ends &= ends - 1;
            const std::size_t n = end - runStart;
            at = n <= MAX_TABLE_RUN ? putShortRun(at, codes[end - 1], n)
                                    : putLongRun(at, codes[end - 1], n);
            runStart = end;
            // Sixteen codes or more listed since the last look: those the
            // rival has too are compared with its own.
            if (rival != nullptr && static_cast<std::size_t>(at - stream) >= compared + 16) {
                const auto listed = std::min<std::size_t>(static_cast<std::size_t>(at - stream),
                                                          static_cast<std::size_t>(rival->count));
                const int order = std::memcmp(stream + compared, rival->codes.data() + compared,
                                              listed - compared);
                if (order > 0) return false;
                if (order < 0) rival = nullptr;
                compared = listed;
            }
        }
        if (at - stream > maxCodes) return false;
    }
    out.count = static_cast<std::int32_t>(at - stream);
    std::memset(at, 0, 8);
    return true;
}

std::int64_t countKeyCodes(std::uint8_t* codes, std::size_t count, std::int64_t limit) {
    endCodes(codes, count);
    // Every box or goal cell is a code of its own. A floor run takes a code
    // for its first two cells of every ten, a wall run for its first and
    // third of every thirteen; only runs long enough to repeat those steps
    // are left to the listing. Run positions come from the run starts as
    // masks: `repeats` has a bit for every cell that continues a run, and
    // `atLeastK` for every cell at least K cells into one.
    std::int64_t total = 0;
    std::uint64_t endsBefore = std::uint64_t{1} << 63;
    std::uint64_t startsBefore = 0;
    std::uint64_t secondsBefore = 0;
    std::uint64_t repeatsBefore = 0;
    std::uint64_t atLeast2Before = 0;
    std::uint64_t atLeast4Before = 0;
    for (std::size_t base = 0; base < count; base += 64) {
        const std::size_t limitHere = std::min<std::size_t>(64, count - base);
        const std::uint64_t valid =
            limitHere < 64 ? (std::uint64_t{1} << limitHere) - 1 : ~std::uint64_t{0};
        const std::uint64_t ends = runEnds(codes + base);
        const std::uint64_t starts = shiftedIn(ends, endsBefore, 1);
        const std::uint64_t repeats = ~starts;
        const std::uint64_t seconds = repeats & shiftedIn(starts, startsBefore, 1);
        const std::uint64_t thirds = repeats & shiftedIn(seconds, secondsBefore, 1);
        const std::uint64_t atLeast2 = repeats & shiftedIn(repeats, repeatsBefore, 1);
        const std::uint64_t atLeast4 = atLeast2 & shiftedIn(atLeast2, atLeast2Before, 2);
        const std::uint64_t atLeast8 = atLeast4 & shiftedIn(atLeast4, atLeast4Before, 4);
        const std::uint64_t atLeast10 = atLeast8 & shiftedIn(atLeast2, atLeast2Before, 8);
        const std::uint64_t atLeast13 = atLeast8 & shiftedIn(atLeast4, atLeast4Before, 8) &
                                        shiftedIn(repeats, repeatsBefore, 12);
        const std::uint64_t floor = cellsHolding(codes + base, KEY_FLOOR) & valid;
        const std::uint64_t wall = cellsHolding(codes + base, KEY_WALL) & valid;
        if (((floor & atLeast10) | (wall & atLeast13)) != 0) return -1;
        const std::uint64_t coded =
            (valid & ~(floor | wall)) | (floor & (starts | seconds)) | (wall & (starts | thirds));
        total += support::countBits(coded);
        if (total > limit) return total;
        endsBefore = ends;
        startsBefore = starts;
        secondsBefore = seconds;
        repeatsBefore = repeats;
        atLeast2Before = atLeast2;
        atLeast4Before = atLeast4;
    }
    return total;
}

void packKeyCodes(KeyCodes& codes, std::uint8_t* key) {
    const std::int32_t length = codes.keyLength();
    squeezeCodes(codes.codes.data(), codes.count);
    if (length > 0) std::memcpy(key, codes.codes.data(), static_cast<std::size_t>(length));
    codes.count = 0;
}

int compareKeyCodes(const KeyCodes& a, const KeyCodes& b) {
    const std::int32_t lengthA = a.keyLength();
    const std::int32_t lengthB = b.keyLength();
    if (lengthA != lengthB) return lengthA > lengthB ? 1 : -1;
    // Equal key lengths: the counts differ by at most two codes, and the
    // zero codes behind the shorter list stand for its zero padding bits.
    const std::int32_t n = std::max(a.count, b.count);
    if (n == 0) return 0;
    const int order = std::memcmp(a.codes.data(), b.codes.data(), static_cast<std::size_t>(n));
    return (order > 0) - (order < 0);
}

int compareKeys(const std::uint8_t* a, const std::uint8_t* b, std::int32_t lengthA,
                std::int32_t lengthB) {
    if (lengthA != lengthB) return lengthA > lengthB ? 1 : -1;
    if (lengthA <= 0) return 0;
    const int order = std::memcmp(a, b, static_cast<std::size_t>(lengthA));
    return (order > 0) - (order < 0);
}

}  // namespace krovane::canonical
