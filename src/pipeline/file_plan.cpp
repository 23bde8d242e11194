/*
 * Records a file's levels as gaps from one to the next, then hands them out again from those gaps.
 * add() measures each level from the one before, so levels must come in file order. fetchWhere()
 * must run before defaults() and level(), which follow its marks. level() carries the line count
 * forward through `lastLine`, so a run of levels is asked for in order too.
 */
#include "pipeline/file_plan.h"

#include "pipeline/invariant_census.h"

namespace krovane::pipeline {

namespace {

// `value` as a 32-bit gap, when it is one.
bool fitsGap(std::int64_t value, std::uint32_t& gap) {
    if (value < 0 || value > std::int64_t{UINT32_MAX}) return false;
    gap = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

LevelPlace LevelPlace::of(const collection::Level& level, bool invalid) {
    const PlannedLevel::Kind kind = !invalid         ? PlannedLevel::Kind::Valid
                                    : level.tooLarge ? PlannedLevel::Kind::TooLarge
                                                     : PlannedLevel::Kind::NoPlayer;
    return {level.firstByte, level.rowsEnd, level.firstLine, level.lastLine, kind};
}

void FilePlan::add(const LevelPlace& place, canonical::LayoutInvariant invariant) {
    if (!usable_) return;
    PlannedLevel planned;
    planned.firstByte = place.firstByte;
    planned.invariant = invariant;
    planned.kind = place.kind;
    if (place.firstByte < rowsEnd_ ||
        !fitsGap(static_cast<std::int64_t>(place.firstByte - rowsEnd_), planned.bytesBefore) ||
        !fitsGap(place.firstLine - lastLine_, planned.linesBefore) ||
        !fitsGap(place.lastLine - place.firstLine, planned.lineSpan)) {
        usable_ = false;
        levels_ = {};
        return;
    }
    levels_.push_back(planned);
    lastLine_ = place.lastLine;
    rowsEnd_ = place.rowsEnd;
}

void FilePlan::fetchWhere(const InvariantSet& wanted) {
    fetchesLaterLevels_ = false;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        PlannedLevel& planned = levels_[i];
        planned.fetch =
            planned.kind == PlannedLevel::Kind::Valid && wanted.contains(planned.invariant);
        fetchesLaterLevels_ = fetchesLaterLevels_ || (planned.fetch && i > 0);
    }
}

// A level's own key lines follow it, so the first level's author need not
// be the file's: the head is read again, to the first level.
collection::LevelDefaults FilePlan::defaults(const platform::RegularFile& file,
                                             collection::CollectionReader& reader) const {
    return fetchesLaterLevels_ ? reader.startFirstPiece(file, 0) : collection::LevelDefaults();
}

std::unique_ptr<collection::Level> FilePlan::level(
    std::size_t index, std::int64_t number, std::int64_t& lastLine,
    const platform::RegularFile& file, collection::CollectionReader& reader,
    const collection::LevelDefaults& defaults) const {
    const PlannedLevel& planned = levels_[index];
    std::unique_ptr<collection::Level> level;
    if (planned.fetch) {
        const std::uint64_t until =
            index + 1 < levels_.size() ? levels_[index + 1].firstByte : file.length();
        // Starts where the rows of the level before end, or at byte 0 for the first: 130 - 30
        // gives 100. It runs up to the next level's first row, so text on both sides of the rows
        // is read.
        level = reader.fetchLevel(file, planned.firstByte - planned.bytesBefore, until, defaults);
    }
    // Reached by levels not marked and by a fetch that gave nothing. One without a player gets
    // neither flag.
    if (!level) {
        level = collection::reuseLevel(reader.takeSpare());
        level->tooLarge = planned.kind == PlannedLevel::Kind::TooLarge;
        level->unbuilt = planned.kind == PlannedLevel::Kind::Valid;
        level->firstByte = planned.firstByte;
    }
    level->levelNumber = number;
    level->firstLine = lastLine + planned.linesBefore;
    level->lastLine = level->firstLine + planned.lineSpan;
    lastLine = level->lastLine;
    return level;
}

}  // namespace krovane::pipeline
