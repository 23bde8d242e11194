// One collection file: read it, count its levels, and either turn each level
// into a library entry, or look it up among the library levels and the
// earlier levels of the same file and report what it duplicates.
//
// The work is split so that a file's levels can be spread over threads:
// prepareLevel does everything that depends on one level alone (its
// canonical form and its matches in the library index), on any thread;
// FileMatcher takes the prepared levels in file order and does what depends
// on the earlier levels of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "check/report_sink.h"
#include "collection/level.h"
#include "index/file_index.h"
#include "index/level_index.h"
#include "pipeline/invariant_census.h"
#include "pipeline/prepared_level.h"

namespace krovane::check {

// The options in force for one file.
struct MatchSettings {
    bool checkPhase = false;
    bool showAllMatches = false;
    bool showUniqueLevels = false;
    // Report text a file holds in memory before it goes to a temporary file.
    std::size_t spillBytes = std::size_t{4} << 20;
    // Where forms are spared (form_plan.h): the invariants a level must
    // have to be formed (in the library phase the checked levels'; in the
    // check phase the indexed library levels' and those repeated within a
    // checked file), and the invariant that tells. None: every level formed.
    const pipeline::InvariantSet* formsWhere = nullptr;
    const canonical::InvariantFunction* invariant = nullptr;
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

// What one file contributes to the run's report: the heading line, the
// spilled text, then the text still in memory.
struct FileReport {
    std::string head;
    SpilledText spilled;
    std::string text;

    // The whole report as one text.
    std::string wholeText() const;
};

// Everything about one level that depends on it alone, on any thread: the
// invalid-level line, or its canonical form and entry (a level that can
// match nothing is left out, without either), and in the check
// phase its matches in `globalIndex` (which must not change meanwhile) and
// the canonical cells the main thread may walk.
void prepareLevel(pipeline::PreparedLevel& prepared, const MatchSettings& settings,
                  const index::LevelIndex& globalIndex, canonical::CanonicalWorkspace& workspace);

// Takes a library file's entries in level order, as the matcher meets
// them. The collection name an entry points to is the matcher's, the same
// for the whole file: a receiver that keeps entries keeps its own copy.
using LibraryEntries = std::function<void(const index::IndexEntry&)>;

// The part of matching one file that follows the file's order.
class FileMatcher {
  public:
    // `fileIndex` keeps the file's own levels; `walk` is the calling
    // thread's, for the walks between players. In the library phase each
    // entry goes straight to `references`, so that it is copied once, into
    // the index that keeps it.
    FileMatcher(const std::string& path, const MatchSettings& settings,
                std::unique_ptr<index::OwnLevelIndex> fileIndex, canonical::HexWalk& walk,
                LibraryEntries references = {});

    // The next level of the file, prepared.
    void addLevel(const pipeline::PreparedLevel& prepared);
    // A level a few ahead of the next, so that the file's index can start
    // fetching what its lookup will read.
    void expectLevel(const pipeline::PreparedLevel& prepared) const;
    // For a file whose number of levels is known before its levels come
    // (from a first reading): the heading goes to `sink` at once, and the
    // report text after it as the caller drains it, so that none is held
    // back or spilled.
    void streamTo(ReportSink& sink, std::int64_t levelCount);
    // Writes the text reported so far to the sink streamed to.
    void drain();
    // The file's report, headed by its path and number of levels; empty
    // when it was streamed, all of it then written.
    FileReport finish(std::int64_t levelCount);

  private:
    // Reports a checked level's matches in the file's earlier levels, or
    // that it is unique, and files it for the levels after it.
    void matchLevel(const pipeline::PreparedLevel& prepared);

    std::string path_;
    MatchSettings settings_;
    // The file's path below "Collections", the library entries' name.
    std::string name_;
    std::unique_ptr<index::OwnLevelIndex> fileIndex_;
    canonical::HexWalk& walk_;
    LibraryEntries library_;
    FileReport report_;
    ReportSink* stream_ = nullptr;
};

}  // namespace krovane::check
