// Candidates for --similar by the lines two areas share. Every full line of
// an area, along each of the three axes, is a token that turning, mirroring
// or moving the area leaves as it is (its cells' contents and the gaps
// between them, read the smaller way round). A cell that differs spoils at
// most one line of each area along each axis, so when two areas lie within
// D of each other, each axis of one keeps all but D of its lines among the
// lines of the axis it is laid on. With the tokens of every area ranked by
// one order, rarest first, the first D + 1 of those two axes must then meet
// (prefix filtering), for each of the three axes. Only layouts that share
// such a token through one axis are compared, under only the symmetries
// whose three pairings of axes share one: for small bounds far fewer than
// all pairs in a band.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "near/area.h"

namespace krovane::near {

class LineIndex {
  public:
    // Ranks the tokens of `areas`, each area taking as many as its own
    // bound (`limitOf`, the relative one included) asks for.
    template <typename LimitOf>
    LineIndex(std::span<const NearArea> areas, LimitOf limitOf, unsigned workers) {
        std::vector<std::int32_t> limits(areas.size());
        for (std::size_t i = 0; i < areas.size(); ++i) limits[i] = limitOf(areas[i]);
        build(areas, limits, workers);
    }

    // Whether the index rules out enough to be worth using: the ranked
    // tokens taken are at most half of all (those no other area has are
    // taken, though not kept).
    bool selective() const { return kept_ * 2 <= tokens_; }

    // The tokens kept for area `at`, all or those of one axis, to look up
    // with `sharing`.
    std::span<const std::uint32_t> keptOf(std::size_t at) const {
        return {keptTokens_.data() + keptStart_[3 * at],
                keptStart_[3 * at + 3] - keptStart_[3 * at]};
    }
    std::span<const std::uint32_t> keptOf(std::size_t at, std::size_t axis) const {
        const std::size_t from = keptStart_[3 * at + axis];
        return {keptTokens_.data() + from, keptStart_[3 * at + axis + 1] - from};
    }
    // Each axis' kept tokens of area `at` as a small map, a bit a token:
    // two lists that share a token have maps that share a bit.
    std::uint64_t keptMap(std::size_t at, std::size_t axis) const {
        return keptMaps_[3 * at + axis];
    }

    // Looks up only areas [from, to) from now on: a search that meets
    // only some areas at a time holds only their tokens' lists.
    void window(std::size_t from, std::size_t to);
    // The areas of the window that kept `token`, ascending, each as areaOf
    // reads it.
    std::span<const std::uint64_t> sharing(std::uint32_t token) const;
    static std::uint32_t areaOf(std::uint64_t posting) {
        return static_cast<std::uint32_t>(posting);
    }

    // Whether areas `x` and `y` may lie within `limit` of each other by
    // their tokens: each keeps all but 3 * limit of its own in the other.
    // An area's tokens are also bits of a small map, and a token whose bit
    // the other's map lacks is surely not the other's: the bits one map has
    // and the other lacks are at most as many as the tokens it does not keep.
    bool tokensMayMatch(std::size_t x, std::size_t y, std::int32_t limit) const {
        const TokenBits& a = bits_[x];
        const TokenBits& b = bits_[y];
        const int onlyA = bitsSet(a.words[0] & ~b.words[0], a.words[1] & ~b.words[1]);
        const int onlyB = bitsSet(b.words[0] & ~a.words[0], b.words[1] & ~a.words[1]);
        return std::max(onlyA, onlyB) <= 3 * limit;
    }

  private:
    // The bits set in two words, counted in the words themselves: without
    // a popcount instruction in the baseline, std::popcount is a call.
    static int bitsSet(std::uint64_t x, std::uint64_t y) {
        constexpr std::uint64_t ONES = 0x5555555555555555ull;
        constexpr std::uint64_t TWOS = 0x3333333333333333ull;
        constexpr std::uint64_t NIBBLES = 0x0F0F0F0F0F0F0F0Full;
        x -= (x >> 1) & ONES;
        y -= (y >> 1) & ONES;
        x = (x & TWOS) + ((x >> 2) & TWOS);
        y = (y & TWOS) + ((y >> 2) & TWOS);
        // Each byte now counts at most 8 + 8 bits.
        const std::uint64_t bytes = ((x + (x >> 4)) & NIBBLES) + ((y + (y >> 4)) & NIBBLES);
        return static_cast<int>((bytes * 0x0101010101010101ull) >> 56);
    }

    struct TokenBits {
        static constexpr std::size_t WORDS = 2;
        static constexpr std::size_t BITS = 64 * WORDS;
        std::uint64_t words[WORDS] = {};
    };

    // What a build holds until the tokens are kept, and for each worker.
    struct Building;
    struct BuildWorker;

    // Ranks the tokens by how often they are met and judges whether the
    // index pays; if so, keeps each axis' rarest.
    void build(std::span<const NearArea> areas, const std::vector<std::int32_t>& limits,
               unsigned workers);
    // Counts an area's tokens in their slots and sets them in its bits.
    void countTokens(const NearArea& area, std::int32_t limit, TokenBits& bits, Building& building,
                     BuildWorker& worker);
    // Makes room for each axis' rarest tokens of every area, as many as
    // its bound asks for.
    void placeKept(std::span<const NearArea> areas, const std::vector<std::int32_t>& limits);
    // Keeps the rarest tokens of area `at`'s axes that another area has too,
    // and their maps.
    void keepRarest(const NearArea& area, std::int32_t limit, std::size_t at,
                    const Building& building, BuildWorker& worker,
                    std::vector<std::uint32_t>& keptCount);
    // Closes up the lists to the tokens kept.
    void closeUp(const std::vector<std::uint32_t>& keptCount);

    std::uint64_t tokens_ = 0;
    std::uint64_t kept_ = 0;                 // taken by rank, as 3D + 1 an area
    std::vector<std::uint32_t> keptTokens_;  // area by area, axis by axis
    std::vector<std::uint32_t> keptStart_;   // 3 an area, and the end
    std::vector<std::uint64_t> keptMaps_;    // 3 an area
    std::vector<std::uint64_t> postings_;    // the window's token << 32 | area, sorted
    std::size_t windowFrom_ = 0, windowTo_ = 0;
    std::vector<TokenBits> bits_;  // area by area
};

// Works out areas' line tokens axis by axis, each line once per time it
// occurs along its axis (a repeated line's copies told apart); holds its
// scratch lines, so one per thread.
class LineTokens {
  public:
    // `axisEnd[k]`: where axis k's tokens end in `tokens`.
    void of(const NearArea& area, std::vector<std::uint64_t>& tokens,
            std::array<std::size_t, 3>& axisEnd);

  private:
    struct Line {
        std::uint64_t forward = 0;   // the symbols read from the first cell
        std::uint64_t backward = 0;  // read from the last
        std::uint64_t power = 1;
        std::int32_t last = 0;  // where its last cell so far lies along it
        bool begun = false;
    };
    std::vector<Line> lines_;
};

}  // namespace krovane::near
