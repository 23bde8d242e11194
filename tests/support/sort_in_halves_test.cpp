#include "support/sort_in_halves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace krovane::support {
namespace {

// Items with few distinct keys, told apart by their place, as the library
// audit's levels are: split at the median and sorted on two threads, they
// come out as one sort puts them; a short list or one thread sorts whole.
TEST(SortInHalves, SplitAtTheMedianSortsAsOneSortDoes) {
    using Item = std::pair<std::uint32_t, std::uint32_t>;
    const auto before = [](const Item& a, const Item& b) { return a < b; };
    std::mt19937 rng(7);
    for (const std::size_t n : {SPLIT_FROM - 1, SPLIT_FROM, 3 * SPLIT_FROM + 5}) {
        std::vector<Item> items(n);
        for (std::size_t i = 0; i < n; ++i) {
            items[i] = {static_cast<std::uint32_t>(rng() % 97), static_cast<std::uint32_t>(i)};
        }
        std::vector<Item> expected = items;
        std::sort(expected.begin(), expected.end(), before);
        for (const unsigned threads : {1u, 2u}) {
            std::vector<Item> sorted = items;
            const bool split = sortSplitAtMedian(sorted, before, threads);
            EXPECT_EQ(split, threads == 2 && n >= SPLIT_FROM) << n << " items";
            EXPECT_EQ(sorted, expected) << n << " items, " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace krovane::support
