// One level on its way through the level pipeline: the level as read, and
// what a worker made of it. It owns its canonical form, the canonical cells
// when the main thread will need them (to walk between players), and its
// index entry, which borrows the form's key bytes. The form is set only by
// prepare, which sets the entry with it, so the two cannot part; the key
// bytes live on the heap, so moving a prepared level keeps the entry valid.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/layout_invariant.h"
#include "collection/level.h"
#include "index/entry_store.h"
#include "pipeline/file_plan.h"

namespace krovane::pipeline {

class PreparedLevel {
  public:
    explicit PreparedLevel(std::unique_ptr<collection::Level> level)
        : level_(std::move(level)), unbuilt_(level_->unbuilt) {}
    PreparedLevel(PreparedLevel&&) = default;
    PreparedLevel& operator=(PreparedLevel&&) = default;

    // Takes the next level to prepare in place of one whose batch came
    // back: what was made of the last level goes, the buffers stay (the
    // form's key bytes are lent to the next form).
    void reuse(std::unique_ptr<collection::Level> level);

    const collection::Level& level() const { return *level_; }
    // Takes the level back once nothing reads it, to be filled again. A
    // level whose grid went to the workspace takes the canonical cells'
    // buffer instead, so that the next level read into it has room.
    std::unique_ptr<collection::Level> releaseLevel() {
        if (level_ && level_->cells.capacity() == 0) level_->cells.swap(cells_);
        return std::move(level_);
    }

    // Without a player or too large to build: such a level is reported, never
    // indexed. A level the reader was told not to build is valid (within
    // the size limits, and a census saw its player) and is left out.
    bool invalid() const {
        return !level_->unbuilt && (level_->tooLarge || level_->playerCell < 0);
    }

    // Computes the canonical form of a valid level and builds its entry;
    // `keepCells` keeps the canonical cells too, and hands the level's grid,
    // no longer needed, to the workspace to reuse. A level whose player stands
    // outside the border's inner ring has no form; its entry holds an empty
    // one, as such levels always have. False for that case.
    bool prepare(canonical::CanonicalWorkspace& workspace, bool keepCells);

    // A valid level whose layout no level looked for can have: it is
    // counted, but gets no form and no entry.
    void leaveOut() {
        entry_.reset();
        leftOut_ = true;
    }
    bool leftOut() const { return leftOut_; }

    // After prepare: the entry (none for an invalid level or one left out), the form when
    // there is one, and the cells when kept.
    const index::IndexEntry* entry() const { return entry_ ? &*entry_ : nullptr; }
    bool hasForm() const { return hasForm_; }
    const canonical::CanonicalForm& form() const { return form_; }
    const std::vector<collection::CellCode>& cells() const { return cells_; }

    // The level's report lines so far (the invalid-level line, or its
    // matches in the library index), and whether they hold a match line.
    std::string text;
    bool printed = false;
    // For library audits: the smallest canonical cell the player can walk
    // to, which names the player's region of the canonical grid.
    std::int32_t playerRegion = -1;
    // For runs that read the checked files first: the level's layout
    // invariant, and (for their census) where it lies.
    canonical::LayoutInvariant invariant = canonical::NO_AREA_INVARIANT;
    LevelPlace place;
    // Whether the level came unbuilt from a plan, as it said when it came:
    // the taking thread need not look at the level for it.
    bool unbuilt() const { return unbuilt_; }

  private:
    std::unique_ptr<collection::Level> level_;
    canonical::CanonicalForm form_;
    bool hasForm_ = false;
    bool leftOut_ = false;
    bool unbuilt_ = false;
    std::vector<collection::CellCode> cells_;
    std::optional<index::IndexEntry> entry_;
};

}  // namespace krovane::pipeline
