#include "groups/library_audit.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "index/layout_prefix.h"
#include "index/level_index.h"
#include "pipeline/level_pipeline.h"
#include "platform/memory_advice.h"
#include "puzzle/same_puzzle.h"
#include "support/sort_in_halves.h"
#include "support/text.h"

namespace krovane::groups {

namespace {

// One valid level: its entry (canonical form and lines), its region and
// where it stands in the walk, which also finds its picture when drawn,
// with its layout's head packed beside them. Small, as a million of them
// are sorted, and most comparisons end in the packed head.
struct AuditedLevel {
    static constexpr std::uint32_t NO_TITLE = UINT32_MAX;

    index::StoredEntry entry = nullptr;  // kept by the audit's store
    std::int32_t region = -1;
    std::uint32_t keyBytes2To5 = 0;
    std::uint64_t head = 0;
    // Files are listed in memory, so far fewer than 2^32 of them.
    std::uint32_t file = 0;
    // Which of the kept titles is the level's: found at once when the
    // level joins a group, rather than searched among a million.
    std::uint32_t title = NO_TITLE;
    std::uint64_t order = 0;

    puzzle::PuzzleIdentity puzzle() const { return {entry, region}; }
    index::LayoutPrefix prefix() const { return {head, keyBytes2To5}; }
};

// One puzzle after another, each in walk order. `packed` says that every
// layout's size fits the packed head, which then orders as the layouts do.
bool auditsBefore(const AuditedLevel& a, const AuditedLevel& b, bool packed) {
    if (packed) {
        const std::int32_t byPrefix = a.prefix().compare(b.prefix());
        if (byPrefix != 0) return byPrefix < 0;
    }
    const std::int32_t puzzle = puzzle::comparePuzzleIdentities(a.puzzle(), b.puzzle());
    if (puzzle != 0) return puzzle < 0;
    return a.order < b.order;
}

}  // namespace

void prepareAuditLevel(pipeline::PreparedLevel& prepared,
                       canonical::CanonicalWorkspace& workspace) {
    if (prepared.invalid() || !prepared.prepare(workspace, true)) return;
    prepared.playerRegion =
        puzzle::playerRegion(prepared.form(), prepared.cells(), workspace.walk());
}

void readAuditedLevels(
    const std::vector<std::string>& files, unsigned workers,
    const std::function<void(const std::string&)>& unreadable, std::int64_t& levelsRead,
    std::int64_t& invalidLevels,
    const std::function<void(pipeline::PreparedLevel&, std::size_t file)>& visit) {
    pipeline::LevelPipeline pipeline(files, prepareAuditLevel, files.empty() ? 0 : workers);
    for (std::size_t f = 0; f < files.size();) {
        pipeline::Batch batch = pipeline.take();
        if (batch.unreadable && unreadable) unreadable(files[batch.file]);
        for (pipeline::PreparedLevel& prepared : batch.levels) {
            ++levelsRead;
            if (!prepared.hasForm()) {
                ++invalidLevels;
                continue;
            }
            visit(prepared, batch.file);
        }
        if (batch.lastOfFile) ++f;
        // Visitors copy what they keep.
        pipeline.giveBack(batch);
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
    // A million levels take tens of megabytes, on huge pages where they can.
    std::vector<AuditedLevel, platform::LargeBufferAllocator<AuditedLevel>> levels;
    // In walk order, when drawing.
    std::vector<canonical::CanonicalPicture> pictures;
    // Titles are kept only for the levels that have one, by walk order, one
    // after another in one text: where each ends, not a string each.
    std::string titleText;
    std::vector<std::size_t, platform::LargeBufferAllocator<std::size_t>> titleEnds;
    index::EntryStore entries;
    bool packed = true;
    readAuditedLevels(
        audit.files, workers, unreadable, audit.levelsRead, audit.invalidLevels,
        [&](pipeline::PreparedLevel& prepared, std::size_t file) {
            const index::StoredEntry entry = entries.add(*prepared.entry(), nullptr);
            const index::EntryForm form = index::EntryStore::form(entry);
            const index::LayoutPrefix prefix = index::LayoutPrefix::of(form);
            packed = packed && index::LayoutPrefix::fits(form);
            std::uint32_t title = AuditedLevel::NO_TITLE;
            if (!prepared.level().title.empty() && titleEnds.size() < AuditedLevel::NO_TITLE) {
                titleText += prepared.level().title;
                title = static_cast<std::uint32_t>(titleEnds.size());
                titleEnds.push_back(titleText.size());
            }
            levels.push_back({entry, prepared.playerRegion, prefix.keyBytes2To5, prefix.head,
                              static_cast<std::uint32_t>(file), title,
                              static_cast<std::uint64_t>(levels.size())});
            if (draw) {
                pictures.push_back(canonical::pictureCanonical(prepared.form(), prepared.cells()));
            }
        });

    // Nothing else runs now, so both cores sort; the order (walk order last)
    // leaves no two levels equal.
    support::sortSplitAtMedian(
        levels,
        [packed](const AuditedLevel& a, const AuditedLevel& b) {
            return auditsBefore(a, b, packed);
        },
        workers);
    // Neighbours with different packed heads are different layouts: their
    // entries, scattered over the store, are read only when the heads agree.
    const auto samePuzzle = [packed](const AuditedLevel& a, const AuditedLevel& b) {
        if (packed && a.prefix().compare(b.prefix()) != 0) return false;
        return a.puzzle() == b.puzzle();
    };
    for (std::size_t begin = 0; begin < levels.size();) {
        std::size_t end = begin + 1;
        while (end < levels.size() && samePuzzle(levels[begin], levels[end])) ++end;
        if (end - begin >= 2) {
            std::vector<AuditMember>& group = audit.groups.emplace_back();
            for (std::size_t i = begin; i < end; ++i) {
                const index::IndexEntry entry = entries.entry(levels[i].entry);
                const std::uint32_t title = levels[i].title;
                std::string titleOf;
                if (title != AuditedLevel::NO_TITLE) {
                    const std::size_t from = title == 0 ? 0 : titleEnds[title - 1];
                    titleOf.assign(titleText, from, titleEnds[title] - from);
                }
                group.push_back(
                    {levels[i].file, entry.levelNumber, entry.firstLine, entry.lastLine,
                     entry.form.canonicalWidth, entry.form.canonicalHeight, std::move(titleOf),
                     draw ? std::move(pictures[levels[i].order]) : canonical::CanonicalPicture{}});
            }
        }
        begin = end;
    }
    // Members are in walk order already (file, then level); groups follow
    // their first member.
    std::sort(audit.groups.begin(), audit.groups.end(),
              [](const std::vector<AuditMember>& a, const std::vector<AuditMember>& b) {
                  const AuditMember& x = a.front();
                  const AuditMember& y = b.front();
                  return std::tie(x.file, x.levelNumber) < std::tie(y.file, y.levelNumber);
              });
    return audit;
}

std::string auditSummary(const LibraryAudit& audit) {
    std::string text =
        support::countOf(static_cast<long long>(audit.files.size()), "file", "files");
    text += ", " + support::countOf(audit.levelsRead, "level", "levels");
    support::appendFormat(text, " read (%lld invalid), ",
                          static_cast<long long>(audit.invalidLevels));
    text += support::countOf(static_cast<long long>(audit.groups.size()), "group", "groups");
    text += ", " + support::countOf(audit.levelsInGroups(), "level", "levels") + " in groups";
    return text;
}

std::string memberLine(const std::string& path, std::int64_t levelNumber, std::int64_t firstLine,
                       std::int64_t lastLine, const std::string& title) {
    std::string text;
    support::appendFormat(text, "  %s level %lld (lines %lld - %lld)", path.c_str(),
                          static_cast<long long>(levelNumber), static_cast<long long>(firstLine),
                          static_cast<long long>(lastLine));
    if (!title.empty()) text += "  " + title;
    return text;
}

std::string formatAudit(const LibraryAudit& audit) {
    std::string text;
    std::size_t number = 0;
    for (const auto& group : audit.groups) {
        support::appendFormat(text, "Group %llu: %llu levels\n",
                              static_cast<unsigned long long>(++number),
                              static_cast<unsigned long long>(group.size()));
        for (const AuditMember& member : group) {
            text += memberLine(audit.files[member.file], member.levelNumber, member.firstLine,
                               member.lastLine, member.title);
            text += "\n";
        }
        text += "\n";
    }
    text += auditSummary(audit);
    text += "\n";
    return text;
}

}  // namespace krovane::groups
