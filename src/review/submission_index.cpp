/*
 * Builds lookup tables over the submitted levels, keyed by layout hash, by board signature and by
 * a few rare line tokens for each level. The order of the steps matters: tokens must be counted
 * over the whole submission before the rarest can be chosen, and the counts are dropped once the
 * choice is made. Invalid levels enter no table but keep their slot in the per-level vectors, so
 * an index means the same level everywhere.
 */
#include "review/submission_index.h"

#include <algorithm>
#include <numeric>

#include "index/level_index.h"
#include "near/area_key.h"
#include "near/lines.h"
#include "near/search.h"

namespace krovane::review {

// Folds the tokens into 128 bits: the top bit picks the word and the next six the bit within it,
// so a token starting 1 000011 sets bit 3 of word 1. Tokens can share a bit, so a clear bit proves
// a token absent but a set bit doesn't prove it present.
TokenBits TokenBits::of(std::span<const std::uint64_t> tokens) {
    TokenBits bits;
    for (const std::uint64_t token : tokens) {
        // The tokens are mixed hashes: their top bits pick the bit.
        bits.words[token >> 63] |= std::uint64_t{1} << ((token >> 57) & 63);
    }
    return bits;
}

// Width seeds the hash and height is mixed in at the end, so equal key bytes under other
// dimensions hash apart as a rule. A negative key length counts as no bytes.
std::uint64_t layoutHash(const index::EntryForm& layout) {
    const std::uint64_t bytes =
        support::hashBytes(layout.keyBytes, static_cast<std::size_t>(std::max(layout.keyLength, 0)),
                           support::FNV_OFFSET ^ static_cast<std::uint64_t>(layout.canonicalWidth));
    return support::mixBits(bytes ^ static_cast<std::uint64_t>(layout.canonicalHeight) << 32);
}

// Gives the same value however a symmetry reverses or permutes the three axes. Different boards
// may still share a signature, so a match is only a candidate.
std::uint64_t boardSignature(const near::NearArea& area) {
    std::array<std::uint64_t, 3> axes{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::span<const std::int16_t> counts = area.counts(axis);
        const std::size_t length = static_cast<std::size_t>(area.lines[axis].length);
        std::uint64_t forward = support::FNV_OFFSET, backward = support::FNV_OFFSET;
        for (std::size_t i = 0; i < length; ++i) {
            // Line counts 1, 2, 3 and 3, 2, 1 swap their forward and backward hashes, so the
            // smaller of the two is the same for both.
            forward = (forward ^ static_cast<std::uint16_t>(counts[i])) * support::FNV_PRIME;
            backward = (backward ^ static_cast<std::uint16_t>(counts[length - 1 - i])) *
                       support::FNV_PRIME;
        }
        // A symmetry may read an axis' lines the other way round.
        axes[axis] = std::min(forward, backward);
    }
    // And lay any axis on any other.
    std::sort(axes.begin(), axes.end());
    std::uint64_t signature = static_cast<std::uint64_t>(area.open());
    for (const std::uint64_t axis : axes) signature = support::mixBits(signature ^ axis);
    return signature;
}

SubmissionIndex::SubmissionIndex(const Submission& submission, std::int32_t within)
    : submission_(submission), within_(within) {
    const std::size_t count = submission.levels.size();
    keys_.resize(count);
    bits_.resize(count);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> layouts, boards, kept;
    for (std::uint32_t s = 0; s < count; ++s) {
        const SubmittedLevel& level = submission.levels[s];
        if (!level.valid()) continue;
        layouts.emplace_back(layoutHash(index::EntryStore::form(level.entry)), s);
        boards.emplace_back(boardSignature(level.area), s);
        keys_[s] = {near::areaKey(level.area, near::CellView::Board),
                    near::areaKey(level.area, near::CellView::Reversed)};
    }
    layouts_ = KeyedLists(std::move(layouts));
    boards_ = KeyedLists(std::move(boards));
    std::vector<std::vector<std::uint64_t>> tokens(count);
    std::vector<std::array<std::size_t, 3>> axisEnds(count);
    countTokens(tokens, axisEnds);
    keepRarest(tokens, axisEnds, kept);
    lines_ = KeyedLists(std::move(kept));
    // Swapping with an empty vector frees the memory, which clear() would not. From here on
    // frequency() finds nothing.
    std::vector<std::pair<std::uint64_t, std::uint32_t>>().swap(frequencies_);
}

void SubmissionIndex::countTokens(std::vector<std::vector<std::uint64_t>>& tokens,
                                  std::vector<std::array<std::size_t, 3>>& axisEnds) {
    near::LineTokens lineTokens;
    std::vector<std::uint64_t> all;
    for (std::uint32_t s = 0; s < tokens.size(); ++s) {
        const SubmittedLevel& level = submission_.levels[s];
        if (!level.valid()) continue;
        lineTokens.of(level.area, tokens[s], axisEnds[s]);
        bits_[s] = TokenBits::of(tokens[s]);
        // Each level counts a token once, whatever axes hold it.
        std::vector<std::uint64_t> own = tokens[s];
        std::sort(own.begin(), own.end());
        own.erase(std::unique(own.begin(), own.end()), own.end());
        all.insert(all.end(), own.begin(), own.end());
    }
    // Sorting brings equal tokens together, so each run's length is the number of levels holding
    // that token: 5, 5, 9 becomes (5, 2), (9, 1). It also leaves frequencies_ in the order that
    // frequency() needs for its binary search.
    std::sort(all.begin(), all.end());
    for (std::size_t i = 0; i < all.size();) {
        std::size_t end = i + 1;
        while (end < all.size() && all[end] == all[i]) ++end;
        frequencies_.emplace_back(all[i], static_cast<std::uint32_t>(end - i));
        i = end;
    }
}

std::uint32_t SubmissionIndex::frequency(std::uint64_t token) const {
    const auto at = std::lower_bound(frequencies_.begin(), frequencies_.end(), token,
                                     [](const std::pair<std::uint64_t, std::uint32_t>& f,
                                        std::uint64_t t) { return f.first < t; });
    return at != frequencies_.end() && at->first == token ? at->second : 0;
}

void SubmissionIndex::keepRarest(const std::vector<std::vector<std::uint64_t>>& tokens,
                                 const std::vector<std::array<std::size_t, 3>>& axisEnds,
                                 std::vector<std::pair<std::uint64_t, std::uint32_t>>& kept) {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> ranked, best;
    for (std::uint32_t s = 0; s < tokens.size(); ++s) {
        const SubmittedLevel& level = submission_.levels[s];
        if (!level.valid()) continue;
        // One more than the level's limit: a limit of 4 takes five tokens, all from a single axis.
        const std::size_t take =
            static_cast<std::size_t>(near::relativeLimit(within_, level.area.open())) + 1;
        std::uint64_t bestCost = UINT64_MAX;
        // `from` takes the end of the axis just done before `axis` steps on. Ends of 4, 9 and 12
        // give the ranges 0-4, 4-9 and 9-12, and a skipped axis still advances both.
        for (std::size_t axis = 0, from = 0; axis < 3; from = axisEnds[s][axis++]) {
            const std::size_t end = axisEnds[s][axis];
            if (end - from < take) continue;
            ranked.clear();
            for (std::size_t i = from; i < end; ++i) {
                ranked.emplace_back(frequency(tokens[s][i]), tokens[s][i]);
            }
            // Pairs compare by frequency and then by token, so ties are settled the same way on
            // every run. The check above ensures there are at least `take` elements to sort.
            std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(take),
                              ranked.end());
            ranked.resize(take);
            const std::uint64_t cost =
                std::accumulate(ranked.begin(), ranked.end(), std::uint64_t{0},
                                [](std::uint64_t sum, const auto& r) { return sum + r.first; });
            // The axis whose chosen tokens are rarest in total wins, and on a tie the earlier axis
            // stays. The swap hands the old buffer back to `ranked`, which is cleared before its
            // next use.
            if (cost < bestCost) bestCost = cost, best.swap(ranked);
        }
        // The cost is still at its starting value when no axis had enough tokens. Such a level
        // gets no entry in the line table and is listed apart.
        if (bestCost == UINT64_MAX) {
            unlined_.push_back(s);
            continue;
        }
        for (const auto& [frequency, token] : best) kept.emplace_back(token, s);
    }
}

}  // namespace krovane::review
