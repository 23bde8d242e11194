// The submitted levels indexed for the levels they are compared with: every
// library level, and every later submitted level, is looked up here once
// (review/relater.h), so the cost of a review grows with the library times
// the few submitted levels each lookup meets, never with the library's
// size squared, and memory holds the submission's index alone.
//
// - Layouts, by a hash of the canonical layout: a level of the same layout
//   is a copy or has its player elsewhere.
// - Boards, by a signature that every symmetry and translation leaves as it
//   is (the open cells' counts line by line along each axis, read the
//   smaller way round, the three axes sorted): only a level whose signature
//   a submitted level shares has its board drawn and compared (near/
//   area_key.h).
// - Lines, for --similar's bound, by prefix filtering as the near search
//   does (near/lines.h), turned round: a submitted area within D of a level
//   keeps all but D of its lines along each axis among that level's lines,
//   so of any D + 1 line tokens of one of its axes, one is a line of the
//   level along some axis. Each submitted area keeps the D + 1 tokens of one
//   axis that the fewest submitted areas share (the rarest within the
//   submission, which stands for the library's), on the axis where those
//   are rarest; a level looks up all of its own tokens. An area with no axis
//   of more than D lines keeps none and is met by every level (`unlined`),
//   as are those of the near search.
// - Each area's tokens as a map of 128 bits, so that a pair whose tokens
//   differ by more than the bound allows is ruled out before any count.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "index/entry_store.h"
#include "near/area.h"
#include "review/keyed_lists.h"
#include "review/submission.h"

namespace krovane::review {

// An area's line tokens as a map of 128 bits, a bit a token.
struct TokenBits {
    std::uint64_t words[2] = {};

    static TokenBits of(std::span<const std::uint64_t> tokens);

    // Whether two areas may lie within `limit` of each other by their
    // tokens: each cell that differs spoils a line of each area along each
    // of the three axes, so each keeps all but 3 * limit of its tokens in
    // the other, and a token whose bit the other lacks is surely not the
    // other's.
    static bool mayMatch(const TokenBits& a, const TokenBits& b, std::int32_t limit) {
        const int onlyA =
            std::popcount(a.words[0] & ~b.words[0]) + std::popcount(a.words[1] & ~b.words[1]);
        const int onlyB =
            std::popcount(b.words[0] & ~a.words[0]) + std::popcount(b.words[1] & ~a.words[1]);
        return std::max(onlyA, onlyB) <= 3 * limit;
    }
};

// The hash under which a canonical layout is listed.
std::uint64_t layoutHash(const index::EntryForm& layout);

// The signature of an area's board: equal for two areas whose open cells
// are equal under some symmetry and translation.
std::uint64_t boardSignature(const near::NearArea& area);

class SubmissionIndex {
  public:
    // Indexes the valid levels of `submission`, for relations within
    // `within` cells (the relative bound of --similar).
    SubmissionIndex(const Submission& submission, std::int32_t within);

    std::int32_t within() const { return within_; }
    const SubmittedLevel& level(std::uint32_t s) const { return submission_.levels[s]; }
    std::size_t size() const { return submission_.levels.size(); }

    // Submitted levels whose layout may be `layout` (compare to be sure).
    std::span<const std::uint32_t> sameLayout(const index::EntryForm& layout) const {
        return layouts_[layoutHash(layout)];
    }
    // Submitted levels whose board signature is `signature`.
    std::span<const std::uint32_t> sameSignature(std::uint64_t signature) const {
        return boards_[signature];
    }
    // A submitted level's board, its contents, and its contents reversed,
    // as area keys.
    const std::string& boardKey(std::uint32_t s) const { return keys_[s].board; }
    const std::string& reversedKey(std::uint32_t s) const { return keys_[s].reversed; }
    // Submitted levels that kept `token`.
    std::span<const std::uint32_t> keptToken(std::uint64_t token) const { return lines_[token]; }
    // Submitted levels that kept no token: every level meets them.
    std::span<const std::uint32_t> unlined() const { return unlined_; }
    const TokenBits& bits(std::uint32_t s) const { return bits_[s]; }

  private:
    struct Keys {
        std::string board;
        std::string reversed;
    };

    // Every valid level's tokens, axis by axis, and how many levels hold each.
    void countTokens(std::vector<std::vector<std::uint64_t>>& tokens,
                     std::vector<std::array<std::size_t, 3>>& axisEnds);
    // Each valid level's rarest D + 1 tokens of one axis, into `kept`, or the
    // level into unlined_.
    void keepRarest(const std::vector<std::vector<std::uint64_t>>& tokens,
                    const std::vector<std::array<std::size_t, 3>>& axisEnds,
                    std::vector<std::pair<std::uint64_t, std::uint32_t>>& kept);
    // How many valid levels hold a token.
    std::uint32_t frequency(std::uint64_t token) const;

    const Submission& submission_;
    std::int32_t within_;
    KeyedLists layouts_;
    KeyedLists boards_;
    std::vector<Keys> keys_;
    KeyedLists lines_;
    std::vector<std::uint32_t> unlined_;
    std::vector<TokenBits> bits_;
    // Tokens and their frequencies, sorted by token, while building.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> frequencies_;
};

}  // namespace krovane::review
