#include "collection/level.h"

namespace krovane {

std::unique_ptr<Level> copyLevel(const Level& source) {
    auto copy = std::make_unique<Level>();
    copy->width = source.width;
    copy->height = source.height;
    copy->playerCell = source.playerCell;
    copy->levelNumber = source.levelNumber;
    copy->mouse = source.mouse;
    copy->cells = source.cells;
    return copy;
}

}  // namespace krovane
