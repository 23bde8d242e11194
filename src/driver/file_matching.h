// One collection file: read it, count its levels, and either turn each level
// into a reference entry, or look it up among the reference levels and the
// earlier levels of the same file and report what it duplicates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "index/level_index.h"

namespace krovane {

// The options in force for one file.
struct MatchSettings {
    bool checkPhase = false;
    bool showAllMatches = false;
    bool showUniqueLevels = false;
};

// What one file contributes to the run: its report text and, in the
// reference phase, its entries in level order.
struct FileReport {
    std::string text;
    std::vector<std::unique_ptr<IndexEntry>> referenceEntries;
};

// Reads only `globalIndex`, so files may be matched on several threads at
// once, each thread with its own workspace.
FileReport matchFile(const std::string& path, const MatchSettings& settings,
                     const LevelIndex& globalIndex, CanonicalWorkspace& workspace);

}  // namespace krovane
