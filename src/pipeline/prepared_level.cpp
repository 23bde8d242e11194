#include "pipeline/prepared_level.h"

namespace krovane::pipeline {

void PreparedLevel::reuse(std::unique_ptr<collection::Level> level) {
    level_ = std::move(level);
    unbuilt_ = level_->unbuilt;
    entry_.reset();
    hasForm_ = false;
    leftOut_ = false;
    text.clear();
    printed = false;
    playerRegion = -1;
    invariant = canonical::NO_AREA_INVARIANT;
    place = {};
}

bool PreparedLevel::prepare(canonical::CanonicalWorkspace& workspace, bool keepCells) {
    std::vector<collection::CellCode>& buffer = workspace.cellBuffer();
    entry_.reset();
    leftOut_ = false;
    canonical::KeyBuffer spareKey = std::move(form_.keyBytes);
    std::optional<canonical::CanonicalForm> form =
        workspace.computeCanonicalForm(*level_, keepCells ? &buffer : nullptr, &spareKey);
    if (keepCells && form) {
        // Nothing reads the level's grid once its form is known: its buffer
        // goes to the workspace for the next level's cells, and the cells
        // computed come here. Buffers change hands instead of being
        // allocated and copied per level.
        cells_ = std::move(level_->cells);
        cells_.swap(buffer);
    }
    hasForm_ = form.has_value();
    form_ = hasForm_ ? std::move(*form) : canonical::CanonicalForm{};
    index::IndexEntry& entry = entry_.emplace();
    entry.form = index::borrowForm(form_);
    entry.firstLine = level_->firstLine;
    entry.lastLine = level_->lastLine;
    entry.levelNumber = level_->levelNumber;
    return hasForm_;
}

}  // namespace krovane::pipeline
