#include "support/sort_in_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace krovane::support {
namespace {

// Items with few distinct keys, told apart by their place: sorted in parts
// on one to six threads and merged pairwise down to one run, they come out
// as one sort puts them, whether the runs pair up or one is left over; a
// list too short for two parts sorts whole.
TEST(SortInParts, RunsSortedAtOnceMergeAsOneSortPutsThem) {
    using Item = std::pair<std::uint32_t, std::uint32_t>;
    const auto before = [](const Item& a, const Item& b) { return a < b; };
    std::mt19937 rng(11);
    for (const std::size_t n : {PART_FROM - 1, 2 * PART_FROM, 6 * PART_FROM + 5}) {
        std::vector<Item> items(n);
        for (std::size_t i = 0; i < n; ++i) {
            items[i] = {static_cast<std::uint32_t>(rng() % 97), static_cast<std::uint32_t>(i)};
        }
        std::vector<Item> expected = items;
        std::sort(expected.begin(), expected.end(), before);
        for (unsigned threads = 1; threads <= 6; ++threads) {
            const std::string where =
                std::to_string(n) + " items, " + std::to_string(threads) + " threads";
            std::vector<Item> sorted = items;
            std::vector<std::size_t> runs = sortInParts(sorted, before, threads);
            EXPECT_EQ(runs.size() - 1,
                      std::max<std::size_t>(1, std::min<std::size_t>(threads, n / PART_FROM)))
                << where;
            std::vector<Item> merged(n);
            while (runs.size() > 2) {
                mergeRunPairs(sorted, merged, runs, before, threads);
                sorted.swap(merged);
            }
            EXPECT_EQ(sorted, expected) << where;
            // The same rounds in one call.
            std::vector<Item> whole = items;
            sortOnThreads(whole, before, threads);
            EXPECT_EQ(whole, expected) << where;
        }
    }
}

// Where a merge reaches after k items, from the first run's side: the
// binary search against taking items one at a time, with the runs
// anywhere in the list and either one running out first.
TEST(SortInParts, FirstRunShareIsWhereTheMergeReaches) {
    const std::vector<int> items = {90, 91, 1, 3, 4, 6, 8, 2, 5, 7, 20, 92, 93};
    const auto before = [](int a, int b) { return a < b; };
    const std::size_t begin = 2, second = 7, end = 11;
    std::size_t a = begin, b = second;
    for (std::size_t k = 0; k <= end - begin; ++k) {
        EXPECT_EQ(firstRunShare(items, begin, second, end, k, before), a - begin) << k;
        if (a < second && (b == end || !before(items[b], items[a]))) {
            ++a;
        } else {
            ++b;
        }
    }
}

}  // namespace
}  // namespace krovane::support
