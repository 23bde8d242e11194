/*
 * Computes a level's canonical form and fills its index entry, which gets its line range and
 * number even when no form results.
 */
#include "driver/prepared_level.h"

namespace krovane {

bool PreparedLevel::prepare(CanonicalWorkspace& workspace, bool keepCells) {
    std::optional<CanonicalForm> form =
        workspace.computeCanonicalForm(*level_, keepCells ? &cells_ : nullptr);
    hasForm_ = form.has_value();
    form_ = hasForm_ ? std::move(*form) : CanonicalForm{};
    IndexEntry& entry = entry_.emplace();
    // Borrows from the member, so form_ must be assigned first.
    entry.form = borrowForm(form_);
    entry.firstLine = level_->firstLine;
    entry.lastLine = level_->lastLine;
    entry.levelNumber = level_->levelNumber;
    return hasForm_;
}

}  // namespace krovane
