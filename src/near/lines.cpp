#include "near/lines.h"

#include <algorithm>
#include <atomic>

#include "support/hashing.h"
#include "support/in_parallel.h"

namespace krovane::near {

namespace {

// How often each token is met, roughly: counts by the token's low bits,
// 256 slots a layout up to about a million in all. Two tokens
// that share a slot share a count, which only ranks them less well; the
// ranking stays one order for every area, and a count of one still means
// a token no other area has.
std::size_t slotsFor(std::size_t areas) {
    std::size_t slots = 1024;
    while (slots < areas * 256 && slots < (std::size_t{1} << 20)) slots *= 2;
    return slots;
}

}  // namespace

void LineTokens::of(const NearArea& area, std::vector<std::uint64_t>& tokens,
                    std::array<std::size_t, 3>& axisEnd) {
    tokens.clear();
    axisEnd = {};
    if (area.cells.empty()) return;
    const std::size_t total = static_cast<std::size_t>(area.lines[0].length) +
                              static_cast<std::size_t>(area.lines[1].length) +
                              static_cast<std::size_t>(area.lines[2].length);
    lines_.assign(total, Line{});
    // The cells lie row by row, so along every line of every axis they come
    // in order: along q and s by r, along r by q.
    const std::size_t base[3] = {0, static_cast<std::size_t>(area.lines[0].length),
                                 static_cast<std::size_t>(area.lines[0].length) +
                                     static_cast<std::size_t>(area.lines[1].length)};
    const auto add = [](Line& line, std::uint64_t symbol) {
        line.forward = line.forward * support::FNV_PRIME + symbol;
        line.backward += symbol * line.power;
        line.power *= support::FNV_PRIME;
    };
    for (const AreaCell& cell : area.cells) {
        const AreaPoint p = cell.at();
        const std::int32_t at[3] = {p.q, p.r, -p.q - p.r};
        const std::int32_t along[3] = {p.r, p.q, p.r};
        for (std::size_t axis = 0; axis < 3; ++axis) {
            Line& line =
                lines_[base[axis] + static_cast<std::size_t>(at[axis] - area.lines[axis].first)];
            // A gap between two cells, then the cell's contents: the same
            // symbols either way round.
            if (line.begun) add(line, 8 + static_cast<std::uint64_t>(along[axis] - line.last));
            add(line, 1 + (cell.contents() >> 5));
            line.last = along[axis];
            line.begun = true;
        }
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::size_t first = tokens.size();
        const std::size_t end = base[axis] + static_cast<std::size_t>(area.lines[axis].length);
        for (std::size_t line = base[axis]; line < end; ++line) {
            if (lines_[line].begun) {
                tokens.push_back(
                    support::mixBits(std::min(lines_[line].forward, lines_[line].backward)));
            }
        }
        // Copies of one line along the axis become tokens of their own.
        std::sort(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
        std::uint64_t previous = 0;
        std::size_t copy = 0;
        for (std::size_t i = first; i < tokens.size(); ++i) {
            const std::uint64_t token = tokens[i];
            copy = i > first && token == previous ? copy + 1 : 0;
            previous = token;
            if (copy > 0) tokens[i] = support::mixBits(token + copy * support::GOLDEN_GAMMA);
        }
        axisEnd[axis] = tokens.size();
    }
}

namespace {

// An area's rarest limit + 1 tokens of each axis are kept; whether that
// pays is judged by its rarest 3 * limit + 1 of all, which a pair would
// share were the axes not told apart.
std::size_t keptPerAxis(std::int32_t limit) {
    return static_cast<std::size_t>(std::max(limit, 0)) + 1;
}
std::size_t mostTaken(std::int32_t limit) {
    return 3 * static_cast<std::size_t>(std::max(limit, 0)) + 1;
}

}  // namespace

// A worker's tokenizer and an area's tokens: each area's are worked out
// twice, as holding them all would cost more than the index.
struct alignas(64) LineIndex::BuildWorker {
    LineTokens tokenizer;
    std::vector<std::uint64_t> tokens;  // axis by axis
    std::array<std::size_t, 3> axisEnd{};
    std::uint64_t met = 0;    // tokens worked out
    std::uint64_t taken = 0;  // and taken by rank, at most mostTaken an area
};

// How often each token's slot is met, and each worker's scratch.
struct LineIndex::Building {
    Building(std::size_t areas, unsigned threads)
        : workers(std::max(1u, threads)), mask(slotsFor(areas) - 1), often(mask + 1) {}

    std::uint32_t countOf(std::uint64_t token) const {
        return often[token & mask].load(std::memory_order_relaxed);
    }

    std::vector<BuildWorker> workers;
    std::size_t mask;
    std::vector<std::atomic<std::uint32_t>> often;
};

void LineIndex::build(std::span<const NearArea> areas, const std::vector<std::int32_t>& limits,
                      unsigned workers) {
    std::vector<std::uint32_t> keptCount;  // by area and axis
    {
        Building building(areas.size(), workers);
        bits_.assign(areas.size(), TokenBits{});
        support::inParallel(areas.size(), workers, [&](unsigned worker, std::size_t at) {
            countTokens(areas[at], limits[at], bits_[at], building, building.workers[worker]);
        });
        for (const BuildWorker& worker : building.workers) {
            tokens_ += worker.met;
            kept_ += worker.taken;
        }
        if (!selective()) return;
        placeKept(areas, limits);
        keptCount.assign(3 * areas.size(), 0);
        support::inParallel(areas.size(), workers, [&](unsigned worker, std::size_t at) {
            keepRarest(areas[at], limits[at], at, building, building.workers[worker], keptCount);
        });
    }
    closeUp(keptCount);
}

void LineIndex::countTokens(const NearArea& area, std::int32_t limit, TokenBits& bits,
                            Building& building, BuildWorker& worker) {
    worker.tokenizer.of(area, worker.tokens, worker.axisEnd);
    for (const std::uint64_t token : worker.tokens) {
        building.often[token & building.mask].fetch_add(1, std::memory_order_relaxed);
        // The high bits: the low ones pick the count's slot.
        const std::uint64_t bit = token >> (64 - std::countr_zero(TokenBits::BITS));
        bits.words[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    worker.met += worker.tokens.size();
    worker.taken += std::min(worker.tokens.size(), mostTaken(limit));
}

void LineIndex::placeKept(std::span<const NearArea> areas,
                          const std::vector<std::int32_t>& limits) {
    keptStart_.assign(3 * areas.size() + 1, 0);
    for (std::size_t at = 0; at < areas.size(); ++at) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            keptStart_[3 * at + axis + 1] =
                keptStart_[3 * at + axis] +
                static_cast<std::uint32_t>(
                    std::min(keptPerAxis(limits[at]),
                             static_cast<std::size_t>(areas[at].lines[axis].length)));
        }
    }
    keptTokens_.assign(keptStart_.back(), 0);
    keptMaps_.assign(3 * areas.size(), 0);
}

void LineIndex::keepRarest(const NearArea& area, std::int32_t limit, std::size_t at,
                           const Building& building, BuildWorker& worker,
                           std::vector<std::uint32_t>& keptCount) {
    std::vector<std::uint64_t>& tokens = worker.tokens;
    worker.tokenizer.of(area, tokens, worker.axisEnd);
    std::size_t first = 0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto begin = tokens.begin() + static_cast<std::ptrdiff_t>(first);
        const std::size_t end = worker.axisEnd[axis];
        const std::size_t take = std::min(end - first, keptPerAxis(limit));
        std::partial_sort(begin, begin + static_cast<std::ptrdiff_t>(take),
                          tokens.begin() + static_cast<std::ptrdiff_t>(end),
                          [&building](std::uint64_t x, std::uint64_t y) {
                              return std::make_pair(building.countOf(x), x) <
                                     std::make_pair(building.countOf(y), y);
                          });
        // A token no other area has meets nothing: only the rest are kept.
        std::uint32_t count = 0;
        for (std::size_t i = first; i < first + take; ++i) {
            if (building.countOf(tokens[i]) < 2) continue;
            const auto token = static_cast<std::uint32_t>(tokens[i]);
            keptTokens_[keptStart_[3 * at + axis] + count++] = token;
            keptMaps_[3 * at + axis] |= std::uint64_t{1} << (token >> 26);
        }
        keptCount[3 * at + axis] = count;
        first = end;
    }
}

void LineIndex::closeUp(const std::vector<std::uint32_t>& keptCount) {
    std::size_t to = 0;
    for (std::size_t list = 0; list < keptCount.size(); ++list) {
        const std::size_t from = keptStart_[list];
        keptStart_[list] = static_cast<std::uint32_t>(to);
        for (std::size_t i = 0; i < keptCount[list]; ++i) keptTokens_[to++] = keptTokens_[from + i];
    }
    keptStart_.back() = static_cast<std::uint32_t>(to);
    keptTokens_.resize(to);
}

void LineIndex::window(std::size_t from, std::size_t to) {
    // Token in the high half, area in the low: sorted, each token's areas
    // lie together and ascending. Windows move on through the areas, so
    // the last one's lists lose the areas left behind and gain the new
    // ones, sorted on their own and merged in.
    if (from < windowFrom_ || to < windowTo_) {
        postings_.clear();
        windowTo_ = from;
    }
    std::erase_if(postings_, [from](std::uint64_t posting) { return areaOf(posting) < from; });
    const auto kept = static_cast<std::ptrdiff_t>(postings_.size());
    for (std::size_t at = std::max(from, windowTo_); at < to; ++at) {
        for (const std::uint32_t token : keptOf(at)) {
            postings_.push_back(std::uint64_t{token} << 32 | at);
        }
    }
    // A line kept along two axes is posted once.
    std::sort(postings_.begin() + kept, postings_.end());
    postings_.erase(std::unique(postings_.begin() + kept, postings_.end()), postings_.end());
    std::inplace_merge(postings_.begin(), postings_.begin() + kept, postings_.end());
    windowFrom_ = from;
    windowTo_ = std::max(windowTo_, to);
}

std::span<const std::uint64_t> LineIndex::sharing(std::uint32_t token) const {
    const std::uint64_t first = std::uint64_t{token} << 32;
    const auto from = std::lower_bound(postings_.begin(), postings_.end(), first);
    const auto to = std::lower_bound(from, postings_.end(), first + (std::uint64_t{1} << 32));
    return {postings_.data() + (from - postings_.begin()), static_cast<std::size_t>(to - from)};
}

}  // namespace krovane::near
