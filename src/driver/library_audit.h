// The library audit: every group of two or more levels, across any number of
// files, that the tool counts as the same puzzle. Levels are grouped by
// their canonical layout and size and by the player's region in it, which
// is exactly the tool's rule (equal layouts, and start cells that can reach
// each other); the grouping sorts once, so it takes n log n time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krovane {

struct AuditMember {
    std::size_t file = 0;  // index into LibraryAudit::files
    std::int64_t levelNumber = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
};

struct LibraryAudit {
    std::vector<std::string> files;  // in walk order
    std::int64_t levelsRead = 0;
    // Without a player or too large: counted, never grouped.
    std::int64_t invalidLevels = 0;
    // Groups in the order of their first member, members in walk order.
    std::vector<std::vector<AuditMember>> groups;

    std::int64_t levelsInGroups() const;
};

// Reads every level of `files` (canonical forms on `workers` threads) and
// groups them.
LibraryAudit auditLibrary(std::vector<std::string> files, unsigned workers);

// One block per group, then the summary line.
std::string formatAudit(const LibraryAudit& audit);

}  // namespace krovane
