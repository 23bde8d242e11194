/*
 * Finds levels that are the same puzzle across a list of files and reports them as groups. A
 * pipeline prepares the levels, and the reading loop hands those with a canonical form to a
 * visitor, which stores an entry and a small record for each. Sorting the records puts equal
 * puzzles side by side, so one pass cuts them into groups, which are then put back in reading
 * order.
 */
#include "audit/library_audit.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "collection/text.h"
#include "driver/level_pipeline.h"
#include "driver/same_puzzle.h"
#include "index/level_index.h"

namespace krovane {

namespace {

// One valid level: its entry (canonical form and lines), its region and
// where it stands in the walk, which also finds its picture when drawn.
// Small, as a million of them are sorted.
struct AuditedLevel {
    PuzzleIdentity puzzle;  // the entry kept by the audit's store, and the region
    std::size_t file = 0;
    std::uint64_t order = 0;
};

// One puzzle after another, each in walk order.
bool auditsBefore(const AuditedLevel& a, const AuditedLevel& b) {
    const std::int32_t puzzle = comparePuzzleIdentities(a.puzzle, b.puzzle);
    if (puzzle != 0) return puzzle < 0;
    // Order numbers are unique, so no two levels tie and the result is fully determined although
    // std::sort is not stable.
    return a.order < b.order;
}

}  // namespace

void prepareAuditLevel(PreparedLevel& prepared, CanonicalWorkspace& workspace) {
    // The region is computed from the form and cells, so it waits until prepare has succeeded; on
    // an early exit playerRegion is left as it was.
    if (prepared.invalid() || !prepared.prepare(workspace, true)) return;
    prepared.playerRegion = playerRegion(prepared.form(), prepared.cells(), workspace.walk());
}

// Both counters are added to, not reset, so the caller sets their starting values. The visitor
// runs in this loop, on the caller's thread, and the level dies with its batch: whatever must
// outlast the call has to be copied or moved out.
void readAuditedLevels(const std::vector<std::string>& files, unsigned workers,
                       const std::function<void(const std::string&)>& unreadable,
                       std::int64_t& levelsRead, std::int64_t& invalidLevels,
                       const std::function<void(PreparedLevel&, std::size_t file)>& visit) {
    LevelPipeline pipeline(files, prepareAuditLevel, files.empty() ? 0 : workers);
    // f counts finished files, not batches: a file may come in several batches and only its last
    // one advances f. With no files, take is never called.
    for (std::size_t f = 0; f < files.size();) {
        Batch batch = pipeline.take();
        if (batch.unreadable && unreadable) unreadable(files[batch.file]);
        for (PreparedLevel& prepared : batch.levels) {
            ++levelsRead;
            if (!prepared.hasForm()) {
                ++invalidLevels;
                continue;
            }
            visit(prepared, batch.file);
        }
        if (batch.lastOfFile) ++f;
    }
}

std::int64_t LibraryAudit::levelsInGroups() const {
    std::int64_t count = 0;
    for (const auto& group : groups)
        count += static_cast<std::int64_t>(static_cast<unsigned long long>(group.size()));
    return count;
}

LibraryAudit auditLibrary(std::vector<std::string> files, unsigned workers, bool draw,
                          const std::function<void(const std::string&)>& unreadable) {
    LibraryAudit audit;
    audit.files = std::move(files);
    std::vector<AuditedLevel> levels;
    // In walk order, when drawing.
    std::vector<CanonicalPicture> pictures;
    // Keeps the entries that the records in levels point to, so it has to outlive the grouping
    // below.
    EntryStore entries;
    readAuditedLevels(
        audit.files, workers, unreadable, audit.levelsRead, audit.invalidLevels,
        [&](PreparedLevel& prepared, std::size_t file) {
            // The size before the push is the level's place in the walk, 0 for the first. When
            // drawing, pictures grows by one in the same call, so order still finds this level's
            // picture after the sort.
            levels.push_back({{entries.add(*prepared.entry(), nullptr), prepared.playerRegion},
                              file,
                              static_cast<std::uint64_t>(levels.size())});
            if (draw) {
                pictures.push_back(pictureCanonical(prepared.form(), prepared.cells()));
            }
        });

    std::sort(levels.begin(), levels.end(), auditsBefore);
    for (std::size_t begin = 0; begin < levels.size();) {
        // The run is begin up to but not including end. With sorted puzzles A A B, the run 0 to 2
        // becomes a group, and the run 2 to 3 is a single level and is passed over.
        std::size_t end = begin + 1;
        while (end < levels.size() && levels[begin].puzzle == levels[end].puzzle) ++end;
        if (end - begin >= 2) {
            std::vector<AuditMember>& group = audit.groups.emplace_back();
            for (std::size_t i = begin; i < end; ++i) {
                const IndexEntry& entry = *levels[i].puzzle.entry;
                group.push_back({levels[i].file, entry.levelNumber, entry.firstLine, entry.lastLine,
                                 entry.form.canonicalWidth, entry.form.canonicalHeight,
                                 draw ? std::move(pictures[levels[i].order]) : CanonicalPicture{}});
            }
        }
        begin = end;
    }
    // Members are in walk order already (file, then level); groups follow
    // their first member.
    std::sort(audit.groups.begin(), audit.groups.end(),
              [](const std::vector<AuditMember>& a, const std::vector<AuditMember>& b) {
                  // front() is valid because each group has at least two members. A group starting
                  // at file 0 level 7 comes before one starting at file 1 level 2.
                  const AuditMember& x = a.front();
                  const AuditMember& y = b.front();
                  return std::tie(x.file, x.levelNumber) < std::tie(y.file, y.levelNumber);
              });
    return audit;
}

std::string auditSummary(const LibraryAudit& audit) {
    std::string text;
    appendFormat(
        text, "%llu files, %lld levels read (%lld invalid), %llu groups, %lld levels in groups",
        static_cast<unsigned long long>(audit.files.size()),
        static_cast<long long>(audit.levelsRead), static_cast<long long>(audit.invalidLevels),
        static_cast<unsigned long long>(audit.groups.size()),
        static_cast<long long>(audit.levelsInGroups()));
    return text;
}

std::string formatAudit(const LibraryAudit& audit) {
    std::string text;
    std::size_t number = 0;
    for (const auto& group : audit.groups) {
        appendFormat(text, "Group %llu: %llu levels\n", static_cast<unsigned long long>(++number),
                     static_cast<unsigned long long>(group.size()));
        for (const AuditMember& member : group) {
            appendFormat(
                text, "  %s level %lld (lines %lld - %lld)\n", audit.files[member.file].c_str(),
                static_cast<long long>(member.levelNumber),
                static_cast<long long>(member.firstLine), static_cast<long long>(member.lastLine));
        }
        text += "\n";
    }
    // With no groups, the summary line is the whole text.
    text += auditSummary(audit);
    text += "\n";
    return text;
}

}  // namespace krovane
