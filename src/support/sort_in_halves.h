// Sorting a long list on two cores: the halves sorted at once, one on a
// thread of its own, for steps where nothing else runs (the library
// audit's grouping, the near search's fold). The end of the library phase
// sorts on every core (sort_in_parts.h).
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

}  // namespace krovane::support
