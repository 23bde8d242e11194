// Sorting a long list on many cores, for steps where nothing else runs (the
// end of the library phase): parts of it sorted at once, each on a thread
// of its own, and the sorted runs merged pairwise, each merge cut into
// parts that run at once too, every part starting where the merge reaches
// it (found by binary search, as in a merge path).
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "support/in_parallel.h"

namespace krovane::support {

// Parts shorter than this are not worth a thread of their own.
inline constexpr std::size_t PART_FROM = std::size_t{1} << 15;

// How many parts of at least PART_FROM items `n` items make, at most
// `threads` and at least one.
inline std::size_t partCount(std::size_t n, unsigned threads) {
    return std::max<std::size_t>(1, std::min<std::size_t>(threads, n / PART_FROM));
}

// Where part `p` of `parts` even parts of [0, n) starts (n for p = parts).
inline std::size_t partStart(std::size_t n, std::size_t parts, std::size_t p) {
    return n / parts * p + std::min(p, n % parts);
}

// Runs `work(p)` for every part p in [0, parts), each on a thread of its
// own but the first, which runs on this thread; parts no thread can be had
// for run here too. Returns how many ran at once.
template <typename Work>
std::size_t inParts(std::size_t parts, const Work& work) {
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        for (; started < parts; ++started)
            threads.emplace_back([&work, started] { work(started); });
    } catch (const std::system_error&) {
        // No more threads to be had: the other parts run here.
    }
    for (std::size_t p = started; p < parts; ++p) work(p);
    if (parts > 0) work(std::size_t{0});
    for (std::thread& thread : threads) thread.join();
    return threads.size() + 1;
}

// Sorts `items` by `before` in sorted runs, as many at once as partCount
// allows. Returns the runs' bounds: 0, where each later run starts, and
// the end.
template <typename Items, typename Before>
std::vector<std::size_t> sortInParts(Items& items, const Before& before, unsigned threads) {
    const std::size_t n = items.size();
    const std::size_t parts = partCount(n, threads);
    std::vector<std::size_t> runs(parts + 1);
    for (std::size_t p = 0; p <= parts; ++p) runs[p] = partStart(n, parts, p);
    inParts(parts, [&items, &before, &runs](std::size_t p) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(runs[p]),
                  items.begin() + static_cast<std::ptrdiff_t>(runs[p + 1]), before);
    });
    return runs;
}

// How many of the first `k` items of the merge of the sorted runs
// [begin, second) and [second, end) of `items` come from the first run;
// `before` must order every two items one way (a strict total order).
template <typename Items, typename Before>
std::size_t firstRunShare(const Items& items, std::size_t begin, std::size_t second,
                          std::size_t end, std::size_t k, const Before& before) {
    const std::size_t secondLength = end - second;
    std::size_t low = k > secondLength ? k - secondLength : 0;
    std::size_t high = std::min(k, second - begin);
    while (low < high) {
        // Taking i from the first run is too few when its item i orders
        // before the last one taken from the second.
        const std::size_t i = low + (high - low) / 2;
        if (before(items[begin + i], items[second + k - i - 1])) {
            low = i + 1;
        } else {
            high = i;
        }
    }
    return low;
}

// Merges the sorted runs [begin, second) and [second, end) of `from` into
// [begin, end) of `into`, only the items that land in [at, to) of it; an
// item of the first run goes before an equal one of the second.
template <typename Items, typename Before>
void mergeRunsAt(const Items& from, Items& into, std::size_t begin, std::size_t second,
                 std::size_t end, std::size_t at, std::size_t to, const Before& before) {
    std::size_t a = begin + firstRunShare(from, begin, second, end, at - begin, before);
    std::size_t b = second + (at - begin) - (a - begin);
    for (std::size_t w = at; w < to; ++w) {
        const bool fromSecond = a == second || (b < end && before(from[b], from[a]));
        into[w] = fromSecond ? from[b++] : from[a++];
    }
}

// Merges the sorted runs of `from` (`runs` their bounds, as sortInParts
// gives them) pairwise into `into`, of the same size; a last run without a
// pair is copied. The merges are cut into parts of about an even share of
// the threads, which run at once. `runs` then holds the merged runs'
// bounds.
template <typename Items, typename Before>
void mergeRunPairs(const Items& from, Items& into, std::vector<std::size_t>& runs,
                   const Before& before, unsigned threads) {
    struct Part {
        std::size_t begin, second, end, at, to;
    };
    const std::size_t n = from.size();
    const std::size_t share =
        std::max<std::size_t>(PART_FROM, (n + threads - 1) / std::max(threads, 1u));
    std::vector<Part> parts;
    std::vector<std::size_t> merged = {runs[0]};
    const std::size_t count = runs.size() - 1;
    for (std::size_t r = 0; r < count; r += 2) {
        const std::size_t begin = runs[r], second = runs[r + 1];
        const std::size_t end = r + 1 < count ? runs[r + 2] : second;
        for (std::size_t at = begin; at < end; at += share) {
            parts.push_back({begin, second, end, at, std::min(end, at + share)});
        }
        merged.push_back(end);
    }
    inParallel(parts.size(), threads, [&](unsigned, std::size_t p) {
        const Part& part = parts[p];
        mergeRunsAt(from, into, part.begin, part.second, part.end, part.at, part.to, before);
    });
    runs = std::move(merged);
}

// Sorts `items` wholly on `threads` threads: parts sorted at once, then
// merged pairwise, round after round, into a second list and back.
template <typename Items, typename Before>
void sortOnThreads(Items& items, const Before& before, unsigned threads) {
    std::vector<std::size_t> runs = sortInParts(items, before, threads);
    if (runs.size() <= 2) return;
    Items other(items.size());
    while (runs.size() > 2) {
        mergeRunPairs(items, other, runs, before, threads);
        items.swap(other);
    }
}

}  // namespace krovane::support
