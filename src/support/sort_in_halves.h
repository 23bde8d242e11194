// Sorting a long list on two cores: the halves sorted at once, one on a
// thread of its own, for steps where nothing else runs (the end of the
// library phase, the library audit's grouping, the near search's fold).
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>

namespace krovane::support {

// Lists shorter than this are not worth a second thread.
inline constexpr std::size_t SPLIT_FROM = std::size_t{1} << 16;

// Runs `work(begin, end)` over [0, n): in two halves at once, one on a
// thread of its own, when `threads` allows and the list is long; in one
// piece otherwise, or when no thread can be had. True when it was split.
template <typename Work>
bool inHalves(std::size_t n, unsigned threads, const Work& work) {
    if (n >= SPLIT_FROM && threads > 1) {
        try {
            std::thread first([&work, n] { work(std::size_t{0}, n / 2); });
            work(n / 2, n);
            first.join();
            return true;
        } catch (const std::system_error&) {
            // No thread to be had: in one piece after all.
        }
    }
    work(std::size_t{0}, n);
    return false;
}

// Sorts `items` by `before`, a long list in two halves at once. Returns
// where the second sorted run starts (the end when there is one run).
template <typename Items, typename Before>
std::size_t sortInRuns(Items& items, const Before& before, unsigned threads) {
    const std::size_t n = items.size();
    const bool split = inHalves(n, threads, [&items, &before](std::size_t begin, std::size_t end) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin),
                  items.begin() + static_cast<std::ptrdiff_t>(end), before);
    });
    return split ? n / 2 : n;
}

// Sorts `items` by `before`, which must order every two items one way (a
// strict total order). A long list is split at its median first, so that
// its two sides are sorted at once and need no merge: in place, with
// nothing allocated. True when it was split.
template <typename Items, typename Before>
bool sortSplitAtMedian(Items& items, const Before& before, unsigned threads) {
    const std::size_t n = items.size();
    const bool worthSplitting = n >= SPLIT_FROM && threads > 1;
    if (worthSplitting) {
        std::nth_element(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n / 2),
                         items.end(), before);
    }
    // Without a thread after all, the whole list is sorted in one piece.
    return sortInRuns(items, before, worthSplitting ? threads : 1) < n;
}

// How many of the first `k` items of the merge of the sorted runs
// [0, second) and [second, size) of `items` come from the first run;
// `before` must order every two items one way (a strict total order).
template <typename Items, typename Before>
std::size_t firstRunShare(const Items& items, std::size_t second, std::size_t k,
                          const Before& before) {
    const std::size_t secondLength = items.size() - second;
    std::size_t low = k > secondLength ? k - secondLength : 0;
    std::size_t high = std::min(k, second);
    while (low < high) {
        // Taking i from the first run is too few when its item i orders
        // before the last one taken from the second.
        const std::size_t i = low + (high - low) / 2;
        if (before(items[i], items[second + k - i - 1])) {
            low = i + 1;
        } else {
            high = i;
        }
    }
    return low;
}

}  // namespace krovane::support
