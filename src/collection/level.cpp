/*
 * Gives callers a level to fill, either a spare one reset or a fresh one, and duplicates a level's
 * grid into independently owned storage.
 */
#include "collection/level.h"

namespace krovane::collection {

std::unique_ptr<Level> reuseLevel(std::unique_ptr<Level> spare) {
    if (!spare) return std::make_unique<Level>();
    Level& level = *spare;
    // A field added to Level must be reset here too, or the previous level's value carries over.
    level.firstLine = 0;
    level.lastLine = 0;
    level.levelNumber = 0;
    level.width = 0;
    level.height = 0;
    level.playerCell = -1;
    level.mouse = true;
    level.tooLarge = false;
    level.unbuilt = false;
    level.firstByte = 0;
    level.rowsEnd = 0;
    level.author.clear();
    level.title.clear();
    level.titleLine.clear();
    level.cells.clear();
    return spare;
}

std::unique_ptr<Level> copyLevel(const Level& source) {
    auto copy = std::make_unique<Level>();
    // Level's copy constructor is deleted, so fields go one by one; those left out keep their
    // defaults.
    copy->width = source.width;
    copy->height = source.height;
    copy->playerCell = source.playerCell;
    copy->levelNumber = source.levelNumber;
    copy->mouse = source.mouse;
    copy->cells = source.cells;
    return copy;
}

}  // namespace krovane::collection
