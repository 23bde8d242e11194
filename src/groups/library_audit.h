// The library audit: every group of two or more levels, across any number of
// files, that the tool counts as the same puzzle. Levels are grouped by
// their canonical layout and size and by the player's region in it, which
// is exactly the tool's rule (comparePuzzles, with the region telling
// whether one player reaches the other); the grouping sorts once, so it
// takes n log n time. The audit only groups: report/ writes it as text,
// JSON or a page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canonical/canonical_drawing.h"
#include "canonical/layout_invariant.h"
#include "pipeline/invariant_census.h"
#include "pipeline/prepared_level.h"

namespace krovane::groups {

struct AuditMember {
    std::size_t file = 0;  // index into LibraryAudit::files
    std::int64_t levelNumber = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
    std::string title;  // its Title key, else its title line (collection::displayTitle)
    // The level in its canonical orientation, when the audit was asked to
    // draw; empty otherwise.
    canonical::CanonicalPicture picture;
};

struct LibraryAudit {
    std::vector<std::string> files;  // in walk order
    std::int64_t levelsRead = 0;
    // Without a player, too large, or with the player outside the border's
    // inner ring: counted, never grouped.
    std::int64_t invalidLevels = 0;
    // Groups in the order of their first member, members in walk order.
    std::vector<std::vector<AuditMember>> groups;

    std::int64_t levelsInGroups() const;
};

// A worker's step for audits: the canonical form with its cells, and the
// player's region in them.
void prepareAuditLevel(pipeline::PreparedLevel& prepared, canonical::CanonicalWorkspace& workspace);

// Which levels an audit gives canonical forms. A level whose layout
// invariant no other level has is in no group, so by default the files are
// read once for their invariants (pipeline/invariant_census.h) and then
// only the levels whose invariant another level shares are formed and
// kept; the others are counted. Tests form every level, or pick by a weak
// invariant, and see the same groups.
struct AuditPlan {
    bool formEvery = false;
    // The real invariant when empty.
    canonical::InvariantFunction invariant;
    // Where to count the levels counted without a form, when given, and
    // those of them the second reading did not even build.
    std::int64_t* levelsLeftOut = nullptr;
    std::int64_t* levelsUnbuilt = nullptr;
    // Whether the files' levels come from their plans after the census; if
    // not, the files are read again whole, as a file without a plan is.
    bool fromPlans = true;
};

// Reads `files` through the level pipeline with that step (on `workers`
// threads, 0 for the calling thread alone), counting the levels read and
// the invalid ones, and hands each level with a form and its file's index
// to `visit`, in walk order. A file that cannot be read is handed to
// `unreadable` when one is given. With `formsWhere`, a valid level whose
// invariant (by `invariant`, the real one when empty) it lacks is neither
// formed nor visited, and counted in `levelsLeftOut`; with `plans` too
// (by file index, from a census), a file with a plan is not read again:
// only its levels to fetch are, and the others, left out unbuilt, are
// counted in `levelsUnbuilt` as well.
struct FormsWhere {
    const pipeline::InvariantSet* invariants = nullptr;
    const canonical::InvariantFunction* invariant = nullptr;
    std::int64_t* levelsLeftOut = nullptr;
    const std::vector<std::optional<pipeline::FilePlan>>* plans = nullptr;
    std::int64_t* levelsUnbuilt = nullptr;
};
void readAuditedLevels(const std::vector<std::string>& files, unsigned workers,
                       const std::function<void(const std::string&)>& unreadable,
                       std::int64_t& levelsRead, std::int64_t& invalidLevels,
                       const std::function<void(pipeline::PreparedLevel&, std::size_t file)>& visit,
                       FormsWhere formsWhere = {});

// Reads every level of `files` (canonical forms on `workers` threads, 0 for
// the calling thread alone) and groups them; with `draw`, every member keeps
// its picture, for the page. A file that cannot be read counts with no
// levels, and is handed to `unreadable` when one is given.
LibraryAudit auditLibrary(std::vector<std::string> files, unsigned workers, bool draw = false,
                          const std::function<void(const std::string&)>& unreadable = {},
                          const AuditPlan& plan = {});

}  // namespace krovane::groups
