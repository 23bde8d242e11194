/*
 * Reads every level of the given files, reduces each to a canonical entry plus the player's
 * region, and gathers levels that agree in both into groups. Preparing a level touches only that
 * level and a workspace, so it can run on pipeline workers, while collecting happens on the
 * calling thread in walk order and needs no lock. Sorting then brings equal levels next to each
 * other, and one pass cuts the sorted list into groups. The groups hold plain numbers and file
 * indexes, so the result outlives the entry store, and formatAudit needs nothing but the audit.
 */
#include "driver/library_audit.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "collection/collection_parser.h"
#include "driver/level_pipeline.h"
#include "driver/player_equivalence.h"
#include "driver/report.h"

namespace krovane {

namespace {

// One valid level: its entry (canonical form and lines), its region and
// where it stands in the walk.
struct AuditedLevel {
    const IndexEntry* entry = nullptr;  // kept by the audit's store
    std::int32_t region = -1;
    std::size_t file = 0;
    std::uint64_t order = 0;
};

// Same layout and size, then the region, then walk order.
bool auditsBefore(const AuditedLevel& a, const AuditedLevel& b) {
    // The order number differs for every level, so no two compare equal and the unstable std::sort
    // still gives one fixed result.
    const std::int32_t layout = compareEntries(*a.entry, *b.entry);
    if (layout != 0) return layout < 0;
    if (a.region != b.region) return a.region < b.region;
    return a.order < b.order;
}

// Must test just what auditsBefore compares ahead of the walk order; otherwise equal levels might
// not be adjacent after sorting and a group would be split.
bool samePuzzle(const AuditedLevel& a, const AuditedLevel& b) {
    return compareEntries(*a.entry, *b.entry) == 0 && a.region == b.region;
}

// A level that leaves early gets no entry here, which is how the collecting step recognises it as
// invalid. The region is worked out before the form is moved into the level, because the move
// leaves `form` unusable.
void prepareAuditLevel(PreparedLevel& prepared, CanonicalWorkspace& workspace) {
    Level& level = *prepared.level;
    if (level.tooLarge || level.playerCell < 0) return;
    std::vector<CellCode> cells;
    std::optional<CanonicalForm> form = workspace.computeCanonicalForm(level, &cells);
    if (!form) return;
    prepared.playerRegion = playerRegion(*form, cells, workspace.walk());
    level.canonicalForm = std::move(form);
    buildEntry(prepared);
}

}  // namespace

std::int64_t LibraryAudit::levelsInGroups() const {
    std::int64_t count = 0;
    for (const auto& group : groups)
        count += static_cast<std::int64_t>(static_cast<unsigned long long>(group.size()));
    return count;
}

LibraryAudit auditLibrary(std::vector<std::string> files, unsigned workers) {
    LibraryAudit audit;
    audit.files = std::move(files);
    std::vector<AuditedLevel> levels;
    EntryStore entries;
    auto collect = [&](PreparedLevel& prepared, std::size_t file) {
        ++audit.levelsRead;
        if (!prepared.entry) {
            ++audit.invalidLevels;
            return;
        }
        // The size is read before the push, so the first valid level gets order 0, and invalid
        // ones use up no number.
        levels.push_back({entries.add(*prepared.entry, nullptr), prepared.playerRegion, file,
                          static_cast<std::uint64_t>(levels.size())});
    };

    std::vector<const std::string*> paths;
    for (const std::string& file : audit.files) paths.push_back(&file);
    if (workers <= 1) {
        CanonicalWorkspace workspace;
        for (std::size_t f = 0; f < paths.size(); ++f) {
            CollectionReader reader;
            std::vector<std::unique_ptr<Level>> batch;
            // A file that cannot be opened adds no levels but keeps its index, so the indexes of
            // later files still match audit.files.
            if (!reader.open(*paths[f])) continue;
            while (reader.readLevels(batch, BATCH_LEVELS) > 0) {
                for (auto& level : batch) {
                    PreparedLevel prepared{std::move(level), {}, std::nullopt, {}, false};
                    prepareAuditLevel(prepared, workspace);
                    collect(prepared, f);
                }
                batch.clear();
            }
        }
    } else if (!paths.empty()) {
        LevelPipeline pipeline(paths, prepareAuditLevel, workers);
        // A file may span several batches, so the file index moves on only after its last one:
        // 5000 small levels come as 2048, 2048 and 904. The loop must stop after the last file,
        // since a further take() would wait for a batch that never comes.
        for (std::size_t f = 0; f < paths.size();) {
            Batch batch = pipeline.take();
            for (PreparedLevel& prepared : batch.levels) collect(prepared, f);
            if (batch.lastOfFile) ++f;
        }
    }

    std::sort(levels.begin(), levels.end(), auditsBefore);
    // Each round takes one run of equal levels. For sorted levels A A B C C C the runs are [0, 2),
    // [2, 3) and [3, 6), and the single B forms no group.
    for (std::size_t begin = 0; begin < levels.size();) {
        std::size_t end = begin + 1;
        while (end < levels.size() && samePuzzle(levels[begin], levels[end])) ++end;
        if (end - begin >= 2) {
            std::vector<AuditMember>& group = audit.groups.emplace_back();
            for (std::size_t i = begin; i < end; ++i) {
                const IndexEntry& entry = *levels[i].entry;
                group.push_back(
                    {levels[i].file, entry.levelNumber, entry.firstLine, entry.lastLine});
            }
        }
        begin = end;
    }
    // Members are in walk order already (file, then level); groups follow
    // their first member.
    std::sort(audit.groups.begin(), audit.groups.end(),
              [](const std::vector<AuditMember>& a, const std::vector<AuditMember>& b) {
                  // front() is valid because a group is created only for two or more levels.
                  const AuditMember& x = a.front();
                  const AuditMember& y = b.front();
                  return std::tie(x.file, x.levelNumber) < std::tie(y.file, y.levelNumber);
              });
    return audit;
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
    appendFormat(
        text, "%llu files, %lld levels read (%lld invalid), %llu groups, %lld levels in groups\n",
        static_cast<unsigned long long>(audit.files.size()),
        static_cast<long long>(audit.levelsRead), static_cast<long long>(audit.invalidLevels),
        static_cast<unsigned long long>(audit.groups.size()),
        static_cast<long long>(audit.levelsInGroups()));
    return text;
}

}  // namespace krovane
