// The submitted levels, read twice and joined: through the level pipeline
// (each valid level's canonical form, player region and near-search area,
// kept for the whole review) and through the diagnostics (each level's
// lines and title, its warnings, and the warnings of its file). Both
// readers split a file's lines the same way (diagnostics/file_check.h), so
// the levels join by their number; a level the pipeline could not give a
// form is invalid. Memory: the submission's areas and entries, never the
// library's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "index/entry_store.h"
#include "near/area.h"
#include "review/review.h"

namespace krovane::review {

struct SubmittedLevel {
    LevelRef ref;  // its file indexes the review's files
    diagnostics::TitleSource titleSource = diagnostics::TitleSource::None;
    std::vector<diagnostics::Warning> warnings;
    InvalidReason invalid = InvalidReason::None;
    // A valid level's identity and shape: its entry (kept by the
    // submission's store), its player's region, its area, where its player
    // stands in the area and how its drawing turns into the canonical one.
    index::StoredEntry entry = nullptr;
    std::int32_t region = -1;
    near::NearArea area;
    canonical::AxialPoint player;
    canonical::Symmetry orientation;

    bool valid() const { return invalid == InvalidReason::None; }
};

struct Submission {
    // In walk order, every level of every file, valid or not.
    std::vector<SubmittedLevel> levels;
    // Every submitted file with the warnings about it as a whole.
    std::vector<FileResult> files;
    index::EntryStore entries;
};

// Reads the submitted files, `files[first...]`, on `workers` threads (0 for
// the calling thread alone). Warnings name their file by `files`, which
// must outlive the submission. A file that cannot be read is handed to
// `unreadable` and gives no levels.
Submission readSubmission(const std::vector<std::string>& files, std::size_t first,
                          unsigned workers,
                          const std::function<void(const std::string&)>& unreadable);

}  // namespace krovane::review
