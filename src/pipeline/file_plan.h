// A file's levels as a first reading saw them, kept so that a second
// reading need not read the file again: where each level lies, its lines,
// whether it is valid, its layout invariant, and which levels to fetch
// again (read by themselves from where they lie, for a canonical form). The
// level pipeline hands out the others from the plan alone, each with its
// number and lines: a valid one unbuilt (collection::Level::unbuilt), an
// invalid one as it was, too large or without a player.
//
// A level takes 32 bytes. A file whose gaps do not fit them (more than
// 2^32 bytes or lines between two levels, or in one level's lines) gets no
// plan, and is read again whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canonical/layout_invariant.h"
#include "collection/collection_parser.h"
#include "collection/level.h"
#include "platform/regular_file.h"

namespace krovane::pipeline {

class InvariantSet;

// Levels a piece of a planned file covers: the pieces are read on several
// threads at once, as the pieces of a file read whole are.
inline constexpr std::size_t PLAN_PIECE_LEVELS = 4096;

struct PlannedLevel {
    enum class Kind : std::uint8_t { Valid, TooLarge, NoPlayer };

    std::uint64_t firstByte = 0;  // where its first row starts
    canonical::LayoutInvariant invariant = canonical::NO_AREA_INVARIANT;
    // From the end of the rows of the level before (or the file's start)
    // to its first row; from the last line of the level before (or 0) to
    // its first line; from its first line to its last.
    std::uint32_t bytesBefore = 0;
    std::uint32_t linesBefore = 0;
    std::uint32_t lineSpan = 0;
    Kind kind = Kind::Valid;
    bool fetch = false;
};
static_assert(sizeof(PlannedLevel) == 32, "a million levels planned take 32 MB");

// What a plan needs of a level as read: copied out of the level by the
// thread that prepares it, so that the thread making the plan reads the
// prepared levels alone, which lie one after another.
struct LevelPlace {
    std::uint64_t firstByte = 0;
    std::uint64_t rowsEnd = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    PlannedLevel::Kind kind = PlannedLevel::Kind::Valid;

    static LevelPlace of(const collection::Level& level, bool invalid);
};

class FilePlan {
  public:
    // Adds the file's next level with its invariant (that of levels
    // without a form for an invalid one). A level that does not fit makes
    // the plan of no use, and its levels go.
    void add(const LevelPlace& place, canonical::LayoutInvariant invariant);
    bool usable() const { return usable_; }
    // A plan of no use: for a file that could not be read.
    static FilePlan unusable() {
        FilePlan plan;
        plan.usable_ = false;
        return plan;
    }

    // Marks for fetching the valid levels whose invariant `wanted` holds.
    void fetchWhere(const InvariantSet& wanted);
    // What the key lines at the head of `file` give each level fetched,
    // read there by `reader` when a level after the first is to be fetched
    // (the first reads them itself).
    collection::LevelDefaults defaults(const platform::RegularFile& file,
                                       collection::CollectionReader& reader) const;

    std::size_t size() const { return levels_.size(); }
    const PlannedLevel& operator[](std::size_t index) const { return levels_[index]; }
    // The pieces of `pieceLevels` levels it is handed out in.
    std::size_t pieces(std::size_t pieceLevels) const {
        return levels_.empty() ? 1 : (levels_.size() + pieceLevels - 1) / pieceLevels;
    }

    // Level `index`, numbered `number`, its lines counted on from
    // `lastLine` (the last line of the level before, in the numbering
    // wanted), which becomes its own last line. A level to fetch is read
    // from `file` by `reader`, with `defaults` from the file's head; one no
    // longer found there comes out unbuilt. The other levels reuse the
    // reader's spares.
    std::unique_ptr<collection::Level> level(std::size_t index, std::int64_t number,
                                             std::int64_t& lastLine,
                                             const platform::RegularFile& file,
                                             collection::CollectionReader& reader,
                                             const collection::LevelDefaults& defaults) const;

  private:
    std::vector<PlannedLevel> levels_;
    bool fetchesLaterLevels_ = false;
    std::int64_t lastLine_ = 0;
    std::uint64_t rowsEnd_ = 0;
    bool usable_ = true;
};

}  // namespace krovane::pipeline
