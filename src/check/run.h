// The run: banner, the library phase over "Collections", the total, then
// the command-line arguments from left to right, options and paths. A run is
// built from what its caller hands it: the report sink, the number of
// worker threads, the level filing and which library levels it indexes
// (library_plan.h), so that a test runs a whole check in memory with any
// number of workers, with the oracle filing, or with every library level
// indexed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "canonical/hex_walk.h"
#include "check/file_matching.h"
#include "check/level_filing.h"
#include "check/library_plan.h"
#include "check/report_sink.h"
#include "index/level_index.h"
#include "walk/path_walker.h"

namespace krovane::check {

class Run {
  public:
    // `workers` threads prepare levels; 0 does everything on the calling
    // thread. The report never depends on it.
    Run(ReportSink& sink, unsigned workers, const LevelFiling& filing, LibraryPlan plan = {});
    // The run keeps the filing it is given, so a temporary one would dangle.
    Run(ReportSink& sink, unsigned workers, const LevelFiling&& filing,
        LibraryPlan plan = {}) = delete;

    // Runs over `arguments` (without the program name). False when the
    // report could not be written, which stops the run at once.
    bool execute(const std::vector<std::string>& arguments);

    const LibraryStatistics& libraryStatistics() const { return libraryStatistics_; }

  private:
    // Reads the checked files first when the plan says so, given the
    // library's walk.
    void planLibrary(const std::vector<std::string>& arguments,
                     const std::vector<walk::WalkEvent>& library);
    bool walk(const std::string& path);
    bool processWalk(const std::vector<walk::WalkEvent>& events);
    void deliver(const FileReport& report);

    ReportSink& sink_;
    const unsigned workers_;
    const LevelFiling& filing_;
    LibraryPlan plan_;
    // Set when the checked files were read first.
    std::optional<CheckedInvariants> checkedInvariants_;
    LibraryStatistics libraryStatistics_;
    // False while the library levels are indexed, true while files are checked.
    bool checkPhase_ = false;
    // Report every confirmed reference match instead of the first only.
    bool showAllMatches_ = false;
    // Report levels that matched nothing.
    bool showUniqueLevels_ = false;
    index::LevelIndex globalIndex_;
    walk::PathWalker walker_;
    // The main thread's walks between players.
    canonical::HexWalk walk_;
};

// A run with the fast filing.
bool runKrovane(const std::vector<std::string>& arguments, ReportSink& sink, unsigned workers);

}  // namespace krovane::check
