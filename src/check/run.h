// The run: banner, the library phase over "Collections", the total, then
// the command-line arguments from left to right, options and paths. A run is
// built from what its caller hands it: the report sink, the number of
// worker threads, the level filing and which levels it gives canonical
// forms (form_plan.h), so that a test runs a whole check in memory with any
// number of workers, with the oracle filing, or with every level formed.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "canonical/hex_walk.h"
#include "check/file_matching.h"
#include "check/form_plan.h"
#include "check/level_filing.h"
#include "check/report_sink.h"
#include "index/level_index.h"
#include "pipeline/invariant_census.h"
#include "pipeline/level_pipeline.h"
#include "walk/path_walker.h"

namespace krovane::check {

class Run {
  public:
    // `workers` threads prepare levels; 0 does everything on the calling
    // thread. The report never depends on it.
    Run(ReportSink& sink, unsigned workers, const LevelFiling& filing, FormPlan plan = {});
    // The run keeps the filing it is given, so a temporary one would dangle.
    Run(ReportSink& sink, unsigned workers, const LevelFiling&& filing,
        FormPlan plan = {}) = delete;

    // Runs over `arguments` (without the program name). False when the
    // report could not be written, which stops the run at once.
    bool execute(const std::vector<std::string>& arguments);

    const FormStatistics& formStatistics() const { return formStatistics_; }

  private:
    // Reads the checked files first for their invariants, when the plan
    // says so.
    void takeCensus(const std::vector<std::string>& arguments);
    // Once the library is indexed: the invariants a checked level must have
    // to be formed.
    void settleCheckedForms();
    bool walk(const std::string& path);
    bool processWalk(const std::vector<walk::WalkEvent>& events);
    // One file's levels, taken from `pipeline` in order and matched.
    FileReport matchFile(const std::string& path, const MatchSettings& settings,
                         pipeline::LevelPipeline& pipeline);
    // Counts the path a level took; keeps an indexed library level's
    // invariant.
    void count(const pipeline::PreparedLevel& level);
    void deliver(const FileReport& report);

    ReportSink& sink_;
    const unsigned workers_;
    const LevelFiling& filing_;
    FormPlan plan_;
    // Taken when the checked files were read first.
    std::optional<pipeline::InvariantCensus> census_;
    // The plan of each checked file, by path, for the check phase.
    std::unordered_map<std::string, pipeline::FilePlan> checkedPlans_;
    // The invariants of the library levels indexed, in the library phase.
    std::vector<canonical::LayoutInvariant> indexedInvariants_;
    // Those a checked level must have to be formed, in the check phase.
    pipeline::InvariantSet checkedForms_;
    FormStatistics formStatistics_;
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
