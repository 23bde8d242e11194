// What the review found, kept on the main thread as the levels come in walk
// order: every level related to some submitted level (a library level, or a
// submitted level that a later one relates to), folded into puzzles by the
// same-puzzle rule, and each submitted level's links, one per related
// puzzle. All levels of one puzzle share its canonical area, so a link's
// kind, distance and placement hold for each of them; the puzzle keeps the
// area once. Memory grows with the relations found, never with the library.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "index/entry_store.h"
#include "near/area.h"
#include "puzzle/same_puzzle.h"
#include "review/relater.h"
#include "review/review.h"

namespace krovane::review {

struct RelatedLevel {
    LevelRef ref;
    canonical::Symmetry orientation;
    canonical::AxialPoint player;  // in the puzzle's area
    std::uint32_t puzzle = 0;
};

struct RelatedPuzzle {
    std::vector<std::uint32_t> members;  // related levels, in walk order once sorted
    near::NearArea area;
};

// A submitted level's relation to one puzzle: as found, with the placement
// laying the puzzle's area over the submitted level's.
struct Link {
    std::uint32_t puzzle = 0;
    Found found;
};

// A related level before it is kept: where it is, its identity and shape.
struct MetLevel {
    LevelRef ref;
    const index::IndexEntry& entry;
    std::int32_t region = -1;
    const near::NearArea& area;
    canonical::AxialPoint player;
    canonical::Symmetry orientation;
};

class RelatedLevels {
  public:
    explicit RelatedLevels(std::size_t submitted) : links_(submitted) {}

    // Keeps a level met with relations, in its puzzle, and returns its index;
    // `area` is copied only for a puzzle not met before.
    std::uint32_t add(const MetLevel& level);
    // The index of submitted level s as a related level, kept the first time.
    std::uint32_t addSubmitted(std::uint32_t s, const MetLevel& level);
    // Links submitted level s to the puzzle of related level `related`,
    // unless it is linked already.
    void link(std::uint32_t s, std::uint32_t related, const Found& found);
    // Sorts each puzzle's members into walk order.
    void finish();

    const std::vector<Link>& links(std::uint32_t s) const { return links_[s]; }
    const RelatedPuzzle& puzzle(std::uint32_t p) const { return puzzles_[p]; }
    RelatedLevel& level(std::uint32_t r) { return levels_[r]; }
    const RelatedLevel& level(std::uint32_t r) const { return levels_[r]; }
    std::size_t levelCount() const { return levels_.size(); }
    std::uint64_t linkCount() const { return linked_.size(); }

  private:
    struct IdentityHash {
        std::size_t operator()(const puzzle::PuzzleIdentity& identity) const;
    };

    index::EntryStore entries_;
    std::vector<RelatedLevel> levels_;
    std::vector<RelatedPuzzle> puzzles_;
    std::unordered_map<puzzle::PuzzleIdentity, std::uint32_t, IdentityHash> puzzleOf_;
    std::unordered_map<std::uint32_t, std::uint32_t> submittedAs_;
    std::vector<std::vector<Link>> links_;
    // (submitted level, puzzle) pairs linked.
    std::unordered_set<std::uint64_t> linked_;
};

}  // namespace krovane::review
