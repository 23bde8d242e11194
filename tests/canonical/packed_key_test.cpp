#include "canonical/packed_key.h"

#include <gtest/gtest.h>

namespace krovane {
namespace {

constexpr CellCode F = CELL_FLOOR, X = CELL_WALL, B = CELL_BOX, G = CELL_GOAL, S = CELL_BOX_ON_GOAL;

// Packs 3-bit codes independently: a string of bits cut into bytes.
std::vector<std::uint8_t> keyOfCodes(const std::vector<int>& codes) {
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

std::vector<std::uint8_t> pack(const std::vector<CellCode>& cells) {
    std::vector<std::uint8_t> key;
    std::int32_t length = packKey(cells.data(), static_cast<std::int32_t>(cells.size()), key);
    EXPECT_EQ(length, static_cast<std::int32_t>(key.size()));
    return key;
}

std::vector<CellCode> run(CellCode c, int n) {
    return std::vector<CellCode>(static_cast<std::size_t>(n), c);
}

TEST(PackedKey, WorkedExample) {
    std::vector<CellCode> cells = run(X, 7);
    for (CellCode c : {F, F, F, B, G, S, X, X, X}) cells.push_back(c);
    EXPECT_EQ(pack(cells), (std::vector<std::uint8_t>{0xC7, 0x82, 0x9C, 0xA0}));
    EXPECT_EQ(pack({X}), std::vector<std::uint8_t>{0x80});
    EXPECT_EQ(pack({F}), std::vector<std::uint8_t>{0x00});
    EXPECT_TRUE(pack({}).empty());
}

TEST(PackedKey, CodesOfRunsAndSingleCells) {
    struct Case {
        std::vector<CellCode> cells;
        std::vector<int> codes;
    };
    const CellCode goalWall = X | GOAL_BIT;
    std::vector<Case> cases = {
        {{B, B, B}, {1, 1, 1}},   {{goalWall, goalWall}, {6, 6}}, {{CELL_OUTSIDE}, {6}},
        {{CELL_BLOCKED, X}, {5}}, {{F, F, G}, {0, 0, 2}},         {run(F, 8), {7, 5}},
    };
    // The run table for 1 to 15 cells.
    std::vector<std::vector<int>> floor = {
        {0},    {0, 0}, {7, 0},    {7, 1},       {7, 2},       {7, 3},       {7, 4},      {7, 5},
        {7, 6}, {7, 7}, {7, 7, 0}, {7, 7, 0, 0}, {7, 7, 7, 0}, {7, 7, 7, 1}, {7, 7, 7, 2}};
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
    const std::uint8_t a[] = {0xFF, 0xFF, 0xFF}, b[] = {0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(compareKeys(a, b, 3, 4), -1);
    EXPECT_EQ(compareKeys(b, a, 4, 3), 1);
    const std::uint8_t low[] = {0x01, 0x7F}, high[] = {0x01, 0x80};
    EXPECT_EQ(compareKeys(low, high, 2, 2), -1);
    EXPECT_EQ(compareKeys(high, low, 2, 2), 1);
    EXPECT_EQ(compareKeys(low, low, 2, 2), 0);
    EXPECT_EQ(compareKeys(nullptr, nullptr, 0, 0), 0);
}

}  // namespace
}  // namespace krovane
