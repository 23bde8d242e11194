// One collection file: read it, count its levels, and either turn each level
// into a reference entry, or look it up among the reference levels and the
// earlier levels of the same file and report what it duplicates.
//
// The work is split so that a file's levels can be spread over threads:
// prepareLevel does everything that depends on one level alone (its
// canonical form and its matches in the reference index), on any thread;
// FileMatcher takes the prepared levels in file order and does what depends
// on the earlier levels of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "collection/level.h"
#include "index/file_index.h"
#include "index/level_index.h"

namespace krovane {

// The options in force for one file.
struct MatchSettings {
    bool checkPhase = false;
    bool showAllMatches = false;
    bool showUniqueLevels = false;
    // The file's own index as the sorted reference structure, for comparisons.
    bool sortedFileIndex = false;
    // Report text a file holds in memory before it goes to a temporary file.
    std::size_t spillBytes = std::size_t{16} << 20;
};

// Report text moved out of memory into an unnamed temporary file, so that
// the report of a file of any size needs no more memory than its index.
class SpilledText {
  public:
    // Appends `text` to the temporary file and empties it; false, leaving
    // `text` as it is, when no temporary file can be made or written.
    bool spill(std::string& text);
    // Hands everything spilled, in order, to `write`.
    template <typename Write>
    void replay(Write write) const {
        if (!file_) return;
        std::rewind(file_.get());
        std::string chunk(1 << 16, '\0');
        for (std::uint64_t left = length_; left > 0;) {
            const std::size_t want =
                left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
            const std::size_t got = std::fread(chunk.data(), 1, want, file_.get());
            if (got == 0) return;
            write(chunk.data(), got);
            left -= got;
        }
    }

  private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Close> file_;
    // Bytes of whole texts written; a failed write leaves a torn text
    // behind them, which is never read back.
    std::uint64_t length_ = 0;
    bool failed_ = false;
};

// What one file contributes to the run: its report (the heading line, the
// spilled text, then the text still in memory) and, in the reference phase,
// its entries in level order.
struct FileReport {
    std::string head;
    SpilledText spilled;
    std::string text;
    EntryStore referenceEntries;

    // The whole report as one text.
    std::string wholeText() const;
};

// One level on its way through the matcher.
struct PreparedLevel {
    std::unique_ptr<Level> level;
    // The level's canonical form, moved out of the level; it keeps the key
    // bytes the entry points to.
    CanonicalForm form;
    // None for a level without a player or too large to build.
    std::optional<IndexEntry> entry;
    // Its report lines so far: the invalid-level line, or its matches in the
    // reference index.
    std::string text;
    bool printed = false;  // whether `text` holds a match line
    // For library audits: the smallest canonical cell the player can walk
    // to, which names the player's region of the canonical grid.
    std::int32_t playerRegion = -1;
};

// Moves the level's canonical form into `prepared`, which keeps its key
// bytes, and builds the level's entry on it. A level whose player stands
// outside the border's inner ring has no form; its entry keeps an empty
// one, as such levels always have.
void buildEntry(PreparedLevel& prepared);

// Reads only `globalIndex`, which must not change meanwhile.
void prepareLevel(PreparedLevel& prepared, const MatchSettings& settings,
                  const LevelIndex& globalIndex, CanonicalWorkspace& workspace);

// The part of matching one file that follows the file's order.
class FileMatcher {
  public:
    FileMatcher(const std::string& path, const MatchSettings& settings);

    // The next level of the file, prepared.
    void addLevel(PreparedLevel& prepared, CanonicalWorkspace& workspace);
    // The file's report, headed by its path and number of levels.
    FileReport finish(std::int64_t levelCount);

  private:
    std::string path_;
    MatchSettings settings_;
    // The file's path below "Collections", kept by the report's entries.
    const std::string* name_ = nullptr;
    FileIndex fileIndex_;
    FileReport report_;
};

// Levels read and prepared per batch, and the most cells a batch holds
// unless one level alone has more. Fewer handovers between the threads
// outweigh the few megabytes the batches in flight then take.
inline constexpr std::size_t BATCH_LEVELS = 2048;
inline constexpr std::size_t BATCH_CELLS = std::size_t{1} << 22;

// The whole file on the calling thread.
FileReport matchFile(const std::string& path, const MatchSettings& settings,
                     const LevelIndex& globalIndex, CanonicalWorkspace& workspace);

}  // namespace krovane
