/*
 * Folds levels into puzzles as they arrive and keeps the links from submitted levels to those
 * puzzles. A level is added first, since linking takes the index that adding returns and looks up
 * the puzzle through it. Sorting the members comes last, as later additions are simply appended.
 * Levels, puzzles and links refer to one another by index, so the vectors can grow freely.
 */
#include "review/related.h"

#include <algorithm>
#include <tuple>

#include "review/submission_index.h"

namespace krovane::review {

std::size_t RelatedLevels::IdentityHash::operator()(const puzzle::PuzzleIdentity& identity) const {
    // Region -1 passes through 32 bits first, so it becomes 0xFFFFFFFF and leaves the layout
    // hash's upper half unchanged.
    return static_cast<std::size_t>(
        support::mixBits(layoutHash(index::EntryStore::form(identity.entry)) ^
                         static_cast<std::uint64_t>(static_cast<std::uint32_t>(identity.region))));
}

std::uint32_t RelatedLevels::add(const MetLevel& level) {
    const puzzle::PuzzleIdentity identity{entries_.add(level.entry, nullptr), level.region};
    const auto [at, added] =
        puzzleOf_.emplace(identity, static_cast<std::uint32_t>(puzzles_.size()));
    if (added) puzzles_.push_back({{}, level.area});
    const auto index = static_cast<std::uint32_t>(levels_.size());
    levels_.push_back({level.ref, level.orientation, level.player, at->second});
    puzzles_[at->second].members.push_back(index);
    return index;
}

std::uint32_t RelatedLevels::addSubmitted(std::uint32_t s, const MetLevel& level) {
    const auto at = submittedAs_.find(s);
    if (at != submittedAs_.end()) return at->second;
    const std::uint32_t index = add(level);
    submittedAs_.emplace(s, index);
    return index;
}

void RelatedLevels::link(std::uint32_t s, std::uint32_t related, const Found& found) {
    const std::uint32_t puzzle = levels_[related].puzzle;
    // Submitted level 2 and puzzle 5 give the key 0x0000000200000005. A second level of the same
    // puzzle finds the key present, so the first link stands.
    if (!linked_.insert(std::uint64_t{s} << 32 | puzzle).second) return;
    links_[s].push_back({puzzle, found});
}

void RelatedLevels::finish() {
    for (RelatedPuzzle& puzzle : puzzles_) {
        std::sort(puzzle.members.begin(), puzzle.members.end(),
                  [this](std::uint32_t a, std::uint32_t b) {
                      const LevelRef& x = levels_[a].ref;
                      const LevelRef& y = levels_[b].ref;
                      return std::tie(x.file, x.level) < std::tie(y.file, y.level);
                  });
    }
}

}  // namespace krovane::review
