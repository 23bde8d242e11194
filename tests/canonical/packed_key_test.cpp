/*
 * Checks how a level's cells become a packed key: each cell gets a 3-bit code, runs of floor and
 * wall are shortened, and the codes are written as one bit stream. Fixed cases pin the codes and
 * bytes, and random cells are compared with the plain encoder in oracle_key.h. Further tests cover
 * the shortcuts around the full listing: comparing code lists without packing them, giving up on a
 * key that is too long or orders after a rival, and counting codes without listing them. Counters
 * at the end of the random tests make sure that the interesting cases really occurred.
 */
#include "canonical/packed_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "canonical/oracle_key.h"

namespace krovane::canonical {
namespace {

constexpr collection::CellCode F = collection::CELL_FLOOR, X = collection::CELL_WALL,
                               B = collection::CELL_BOX, G = collection::CELL_GOAL,
                               S = collection::CELL_BOX_ON_GOAL;

// Packs 3-bit codes independently: a string of bits cut into bytes.
std::vector<std::uint8_t> keyOfCodes(const std::vector<int>& codes) {
    // Codes {7, 5} give the bits 111101, filled up with zeros to 11110100, which is the single
    // byte 0xF4.
    std::string bits;
    for (int c : codes) {
        for (int b = 2; b >= 0; --b) bits.push_back((c >> b) & 1 ? '1' : '0');
    }
    while (bits.size() % 8 != 0) bits.push_back('0');
    std::vector<std::uint8_t> key;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        key.push_back(static_cast<std::uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    }
    return key;
}

std::vector<std::uint8_t> pack(const std::vector<collection::CellCode>& cells) {
    std::vector<std::uint8_t> key;
    // The returned length must agree with the size of the key vector, so every use of this helper
    // checks that as well.
    std::int32_t length = packKey(cells.data(), static_cast<std::int32_t>(cells.size()), key);
    EXPECT_EQ(length, static_cast<std::int32_t>(key.size()));
    return key;
}

std::vector<collection::CellCode> run(collection::CellCode c, int n) {
    return std::vector<collection::CellCode>(static_cast<std::size_t>(n), c);
}

TEST(PackedKey, WorkedExample) {
    // Seven walls give codes 6, 1, three floors 7, 0, then box, goal and box on goal 1, 2, 3, and
    // three walls 4, 5. These nine codes are 27 bits, so the fourth byte holds 101 and five zero
    // bits: 0xA0.
    std::vector<collection::CellCode> cells = run(X, 7);
    for (collection::CellCode c : {F, F, F, B, G, S, X, X, X}) cells.push_back(c);
    EXPECT_EQ(pack(cells), (std::vector<std::uint8_t>{0xC7, 0x82, 0x9C, 0xA0}));
    EXPECT_EQ(pack({X}), std::vector<std::uint8_t>{0x80});
    EXPECT_EQ(pack({F}), std::vector<std::uint8_t>{0x00});
    EXPECT_TRUE(pack({}).empty());
}

TEST(PackedKey, CodesOfRunsAndSingleCells) {
    struct Case {
        std::vector<collection::CellCode> cells;
        std::vector<int> codes;
    };
    // A wall with the goal bit has code 4 + 2 = 6 and is not shortened, so two of them give two
    // codes. CELL_BLOCKED and CELL_WALL differ as cells but share code 4, so side by side they
    // form one run of two.
    const collection::CellCode goalWall = X | collection::GOAL_BIT;
    std::vector<Case> cases = {
        {{B, B, B}, {1, 1, 1}},
        {{goalWall, goalWall}, {6, 6}},
        {{collection::CELL_OUTSIDE}, {6}},
        {{collection::CELL_BLOCKED, X}, {5}},
        {{F, F, G}, {0, 0, 2}},
        {run(F, 8), {7, 5}},
    };
    // The run table for 1 to 15 cells.
    std::vector<std::vector<int>> floor = {
        {0},    {0, 0}, {7, 0},    {7, 1},       {7, 2},       {7, 3},       {7, 4},      {7, 5},
        {7, 6}, {7, 7}, {7, 7, 0}, {7, 7, 0, 0}, {7, 7, 7, 0}, {7, 7, 7, 1}, {7, 7, 7, 2}};
    // The order of codes matters: {4, 5} is three walls and {5, 4} is five. From six walls on, a 6
    // is followed by the number of walls above six, at most 7, so 14 walls are {6, 7} for thirteen
    // and {4} for the last.
    std::vector<std::vector<int>> wall = {{4},    {5},    {4, 5}, {5, 5},    {5, 4},
                                          {6, 0}, {6, 1}, {6, 2}, {6, 3},    {6, 4},
                                          {6, 5}, {6, 6}, {6, 7}, {6, 7, 4}, {6, 7, 5}};
    for (int n = 1; n <= 15; ++n) {
        cases.push_back({run(F, n), floor[static_cast<std::size_t>(n - 1)]});
        cases.push_back({run(X, n), wall[static_cast<std::size_t>(n - 1)]});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(pack(c.cells), keyOfCodes(c.codes)) << "cells " << c.cells.size();
    }
    // Eight codes fill three bytes exactly; a ninth starts a fourth.
    EXPECT_EQ(pack(run(B, 8)), (std::vector<std::uint8_t>{0x24, 0x92, 0x49}));
    EXPECT_EQ(pack(run(B, 9)), (std::vector<std::uint8_t>{0x24, 0x92, 0x49, 0x20}));
}

TEST(PackedKey, CompareKeysLengthFirstThenUnsignedBytes) {
    // The shorter key comes first even though its bytes are all larger.
    const std::uint8_t a[] = {0xFF, 0xFF, 0xFF}, b[] = {0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(compareKeys(a, b, 3, 4), -1);
    EXPECT_EQ(compareKeys(b, a, 4, 3), 1);
    // As signed bytes 0x80 would be below 0x7F, so this pair fails if the comparison is not
    // unsigned.
    const std::uint8_t low[] = {0x01, 0x7F}, high[] = {0x01, 0x80};
    EXPECT_EQ(compareKeys(low, high, 2, 2), -1);
    EXPECT_EQ(compareKeys(high, low, 2, 2), 1);
    EXPECT_EQ(compareKeys(low, low, 2, 2), 0);
    EXPECT_EQ(compareKeys(nullptr, nullptr, 0, 0), 0);
}

// The orientations are compared as code lists and only the winner is
// packed, so code lists must order exactly as their keys, also when equal
// key lengths hide code counts that differ by one or two.
TEST(PackedKey, CodeListsOrderAsTheirPackedKeys) {
    std::mt19937 rng(7);
    // Nine boxes take 27 bits and ten take 30, both four bytes, so this pair always supplies equal
    // key lengths with unequal code counts.
    std::vector<std::vector<collection::CellCode>> levels = {run(B, 8), run(B, 9), run(B, 10),
                                                             run(F, 9), run(X, 200)};
    const collection::CellCode alphabet[] = {F, X, B, G};
    for (int i = 0; i < 300; ++i) {
        std::vector<collection::CellCode> cells;
        const int length = 1 + static_cast<int>(rng() % 150);
        while (static_cast<int>(cells.size()) < length) {
            // Even rounds draw only floor and wall, which favours long runs; odd rounds mix in
            // boxes and goals, which are coded one by one.
            const collection::CellCode c = alphabet[rng() % (i % 2 == 0 ? 2 : 4)];
            cells.insert(cells.end(), 1 + rng() % 20, c);
        }
        levels.push_back(cells);
    }
    std::vector<KeyCodes> codes(levels.size());
    std::vector<std::vector<std::uint8_t>> keys(levels.size());
    KeyPacker packer;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto n = static_cast<std::int32_t>(levels[i].size());
        packer.listCodes(levels[i].data(), n, codes[i]);
        keys[i] = testing::oracleKey(levels[i]).bytes;
        // The length follows from the number of codes, three bits each, rounded up to whole bytes:
        // 9 codes are 27 bits and need 4 bytes.
        ASSERT_EQ(codes[i].keyLength(), static_cast<std::int32_t>(keys[i].size()));
    }
    int equalLengthsUnequalCounts = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Both orders of each pair are compared, and each list with itself, so the signs must
        // mirror and equal lists must give 0.
        for (std::size_t j = 0; j < levels.size(); ++j) {
            const auto li = static_cast<std::int32_t>(keys[i].size());
            const auto lj = static_cast<std::int32_t>(keys[j].size());
            ASSERT_EQ(compareKeyCodes(codes[i], codes[j]),
                      compareKeys(keys[i].data(), keys[j].data(), li, lj))
                << i << " against " << j;
            equalLengthsUnequalCounts += li == lj && codes[i].count != codes[j].count;
        }
    }
    EXPECT_GT(equalLengthsUnequalCounts, 0);
    // Packing the code list gives the key.
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(codes.back().keyLength()));
    const std::vector<std::uint8_t> expected = keys.back();
    // packKeyCodes gets a bare pointer, so the buffer has been sized to keyLength() beforehand.
    packKeyCodes(codes.back(), packed.data());
    EXPECT_EQ(packed, expected);
}

// Random cells of every byte value, in runs short and long, across many
// 64-cell blocks: the fast listing and packing give the oracle encoder's
// codes and bytes.
TEST(PackedKey, ListingAndPackingEqualTheOracleEncoder) {
    std::mt19937 rng(5);
    KeyPacker packer;
    int longRuns = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<collection::CellCode> cells;
        // The length can be 0, so the empty list is covered too.
        const std::size_t length = rng() % (i % 10 == 0 ? 2000 : 200);
        while (cells.size() < length) {
            // Any byte may appear, so bits that must not matter vary as well: 0x80 alone codes as
            // floor, and 0x21 as wall, because a terrain bit outweighs the box bit.
            collection::CellCode c = static_cast<collection::CellCode>(rng() % 256);
            if (rng() % 2 == 0) c = rng() % 2 == 0 ? F : X;
            const std::size_t n = 1 + rng() % (rng() % 4 == 0 ? 40 : 6);
            // Counts the floor and wall pieces beyond the 15 cells that the fixed run table
            // covers.
            longRuns += n > 15 && (c == F || c == X);
            cells.insert(cells.end(), n, c);
        }
        const testing::OracleKey expected = testing::oracleKey(cells);
        KeyCodes listed;
        packer.listCodes(cells.data(), static_cast<std::int32_t>(cells.size()), listed);
        // Only the first listed.count elements are compared, since count marks the end of the
        // list.
        ASSERT_EQ(
            std::vector<std::uint8_t>(listed.codes.begin(), listed.codes.begin() + listed.count),
            expected.codes)
            << i;
        ASSERT_EQ(pack(cells), expected.bytes) << i;
    }
    EXPECT_GT(longRuns, 100);
}

// Listing gives up only on keys longer than the limit, and never on one
// within it.
TEST(PackedKey, ListingGivesUpOnlyOnLongerKeys) {
    std::mt19937 rng(11);
    int gaveUp = 0;
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> cellCodes;
        const std::size_t length = 1 + rng() % 400;
        for (std::size_t k = 0; k < length; ++k) {
            cellCodes.push_back(static_cast<std::uint8_t>(rng() % 3 == 0 ? KEY_WALL : rng() % 2));
        }
        std::vector<std::uint8_t> buffer = cellCodes;
        // listKeyCodes is given CODE_PADDING extra bytes behind the cells, while the length passed
        // to it counts the cells alone.
        buffer.resize(length + CODE_PADDING);
        KeyCodes full;
        ASSERT_TRUE(listKeyCodes(buffer.data(), length, full, INT32_MAX));
        // The limit runs from 0 to one above the true key length, so it falls below, on and above
        // it.
        const std::int32_t limit = static_cast<std::int32_t>(rng() % (full.keyLength() + 2));
        // The second call gets a fresh copy of codes and padding, so nothing that the first call
        // left in the buffer can affect it.
        buffer.assign(cellCodes.begin(), cellCodes.end());
        buffer.resize(length + CODE_PADDING);
        KeyCodes limited;
        const bool listed = listKeyCodes(buffer.data(), length, limited, limit);
        if (limit >= full.keyLength()) {
            EXPECT_TRUE(listed);
        }
        // Listing a key over the limit to its end is allowed. Giving up is right only if the key
        // really is longer, and a finished listing must have all its codes.
        if (!listed) {
            EXPECT_GT(full.keyLength(), limit);
            ++gaveUp;
        } else {
            EXPECT_EQ(limited.count, full.count);
        }
    }
    EXPECT_GT(gaveUp, 0);
}

// Against a rival of the same key length, listing gives up only on keys
// that order after it, and otherwise lists the whole key.
TEST(PackedKey, ListingGivesUpOnlyOnKeysAfterTheRival) {
    std::mt19937 rng(13);
    const auto listAll = [](const std::vector<std::uint8_t>& cellCodes) {
        std::vector<std::uint8_t> buffer = cellCodes;
        buffer.resize(cellCodes.size() + CODE_PADDING);
        KeyCodes listed;
        listKeyCodes(buffer.data(), cellCodes.size(), listed, INT32_MAX);
        return listed;
    };
    int gaveUp = 0, compared = 0;
    for (int i = 0; i < 3000; ++i) {
        // Two code lists alike up to a random point, so that they often
        // differ late.
        const std::size_t length = 32 + rng() % 200;
        std::vector<std::uint8_t> first, second;
        const std::size_t shared = rng() % length;
        for (std::size_t k = 0; k < length; ++k) {
            const auto code = static_cast<std::uint8_t>(rng() % 3 == 0 ? KEY_WALL : rng() % 2);
            first.push_back(code);
            second.push_back(
                k < shared ? code
                           : static_cast<std::uint8_t>(rng() % 3 == 0 ? KEY_WALL : rng() % 2));
        }
        const KeyCodes rival = listAll(first);
        const KeyCodes full = listAll(second);
        // The rival check is tested for equal key lengths only; other pairs are skipped.
        if (full.keyLength() != rival.keyLength()) continue;
        ++compared;
        std::vector<std::uint8_t> buffer = second;
        buffer.resize(length + CODE_PADDING);
        KeyCodes listed;
        if (!listKeyCodes(buffer.data(), length, listed, rival.keyLength(), &rival)) {
            // The order must be strict: a key equal to the rival has to be listed, not given up.
            ASSERT_GT(compareKeyCodes(full, rival), 0) << i;
            ++gaveUp;
            continue;
        }
        ASSERT_EQ(listed.count, full.count) << i;
        ASSERT_TRUE(
            std::equal(full.codes.begin(), full.codes.begin() + full.count, listed.codes.begin()))
            << i;
    }
    EXPECT_GT(compared, 500);
    // Without this, a listing that ignored the rival and always ran to the end would pass.
    EXPECT_GT(gaveUp, compared / 4);
}

// Counting codes from masks agrees with listing them, across 64-cell
// blocks and with a limit, and leaves to the listing only the floor runs
// over ten cells and wall runs over thirteen, whose pieces it does not count.
TEST(PackedKey, CountingCodesAgreesWithListing) {
    std::mt19937 rng(12);
    const std::uint8_t codeChoices[] = {KEY_FLOOR, KEY_FLOOR, KEY_WALL,        KEY_WALL,
                                        KEY_BOX,   KEY_GOAL,  KEY_BOX_ON_GOAL, KEY_WALL + 2};
    int counted = 0, leftToListing = 0;
    for (int i = 0; i < 600; ++i) {
        std::vector<std::uint8_t> cellCodes;
        const std::size_t length = 1 + rng() % 300;
        while (cellCodes.size() < length) {
            const std::uint8_t code = codeChoices[rng() % 8];
            cellCodes.insert(cellCodes.end(), 1 + rng() % (rng() % 8 == 0 ? 18 : 5), code);
        }
        cellCodes.resize(length);
        std::size_t longestFloor = 0, longestWall = 0;
        // Runs are measured on the finished list, because neighbouring draws of the same code
        // merge and the resize may cut the last run.
        for (std::size_t start = 0, end = 0; start < length; start = end) {
            while (end < length && cellCodes[end] == cellCodes[start]) ++end;
            std::size_t& longest = cellCodes[start] == KEY_FLOOR ? longestFloor : longestWall;
            if (cellCodes[start] == KEY_FLOOR || cellCodes[start] == KEY_WALL) {
                longest = std::max(longest, end - start);
            }
        }
        // Ten floors, {7, 7}, and thirteen walls, {6, 7}, are the longest runs that fit one pair
        // of codes; longer ones are cut into several pieces.
        const bool longRuns = longestFloor > 10 || longestWall > 13;

        auto buffer = [&] {
            std::vector<std::uint8_t> b = cellCodes;
            b.resize(length + CODE_PADDING);
            return b;
        };
        std::vector<std::uint8_t> toList = buffer();
        KeyCodes listed;
        ASSERT_TRUE(listKeyCodes(toList.data(), length, listed, INT32_MAX));
        std::vector<std::uint8_t> toCount = buffer();
        const std::int64_t count = countKeyCodes(toCount.data(), length, INT64_MAX);
        // One run that is too long makes the whole count -1; otherwise the count must be exact.
        ASSERT_EQ(count, longRuns ? -1 : listed.count) << i;
        (longRuns ? leftToListing : counted) += 1;

        const std::int64_t limit = rng() % (listed.count + 2);
        toCount = buffer();
        const std::int64_t limited = countKeyCodes(toCount.data(), length, limit);
        // With a limit, only the side of it matters: the result must exceed the limit exactly when
        // the listed count does. If there are long runs, -1 is accepted as well, as the count may
        // be left to the listing.
        if (limited != -1 || !longRuns) {
            ASSERT_EQ(limited > limit, listed.count > limit) << i;
        }
    }
    EXPECT_GT(counted, 200);
    EXPECT_GT(leftToListing, 50);
}

}  // namespace
}  // namespace krovane::canonical
