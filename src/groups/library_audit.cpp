#include "groups/library_audit.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

#include "index/layout_prefix.h"
#include "index/level_index.h"
#include "pipeline/level_pipeline.h"
#include "platform/memory_advice.h"
#include "puzzle/same_puzzle.h"
#include "support/sort_in_halves.h"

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

// The audit's one pass over the levels: each kept small as it is read, all
// sorted once so that the levels of one puzzle are neighbours, and the runs
// of two or more cut out as groups.
class LibraryGrouping {
  public:
    explicit LibraryGrouping(bool draw) : draw_(draw) {}

    // Keeps a level of file `file` (its entry, packed head, title, picture).
    void keep(pipeline::PreparedLevel& prepared, std::size_t file);
    // Sorts the kept levels: one puzzle after another, each in walk order.
    void sort(unsigned workers);
    // Appends every run of two or more levels of one puzzle to `groups`.
    void cutGroups(std::vector<std::vector<AuditMember>>& groups);

  private:
    // Whether two neighbours after the sort are the same puzzle.
    bool samePuzzle(const AuditedLevel& a, const AuditedLevel& b) const;
    // A level's member line of its group, taking its picture.
    AuditMember member(const AuditedLevel& level);
    // The kept title `title`, or none.
    std::string titleOf(std::uint32_t title) const;

    bool draw_;
    // A million levels take tens of megabytes, on huge pages where they can.
    std::vector<AuditedLevel, platform::LargeBufferAllocator<AuditedLevel>> levels_;
    // In walk order, when drawing.
    std::vector<canonical::CanonicalPicture> pictures_;
    // Titles are kept only for the levels that have one, by walk order, one
    // after another in one text: where each ends, not a string each.
    std::string titleText_;
    std::vector<std::size_t, platform::LargeBufferAllocator<std::size_t>> titleEnds_;
    index::EntryStore entries_;
    // Whether every layout's size fits the packed head so far.
    bool packed_ = true;
};

void LibraryGrouping::keep(pipeline::PreparedLevel& prepared, std::size_t file) {
    const index::StoredEntry entry = entries_.add(*prepared.entry(), nullptr);
    const index::EntryForm form = index::EntryStore::form(entry);
    const index::LayoutPrefix prefix = index::LayoutPrefix::of(form);
    packed_ = packed_ && index::LayoutPrefix::fits(form);
    std::uint32_t title = AuditedLevel::NO_TITLE;
    const std::string& levelTitle = collection::displayTitle(prepared.level());
    if (!levelTitle.empty() && titleEnds_.size() < AuditedLevel::NO_TITLE) {
        titleText_ += levelTitle;
        title = static_cast<std::uint32_t>(titleEnds_.size());
        titleEnds_.push_back(titleText_.size());
    }
    levels_.push_back({entry, prepared.playerRegion, prefix.keyBytes2To5, prefix.head,
                       static_cast<std::uint32_t>(file), title,
                       static_cast<std::uint64_t>(levels_.size())});
    if (draw_) pictures_.push_back(canonical::pictureCanonical(prepared.form(), prepared.cells()));
}

void LibraryGrouping::sort(unsigned workers) {
    // Nothing else runs now, so both cores sort; the order (walk order last)
    // leaves no two levels equal.
    support::sortSplitAtMedian(
        levels_,
        [packed = packed_](const AuditedLevel& a, const AuditedLevel& b) {
            return auditsBefore(a, b, packed);
        },
        workers);
}

// Neighbours with different packed heads are different layouts: their
// entries, scattered over the store, are read only when the heads agree.
bool LibraryGrouping::samePuzzle(const AuditedLevel& a, const AuditedLevel& b) const {
    if (packed_ && a.prefix().compare(b.prefix()) != 0) return false;
    return a.puzzle() == b.puzzle();
}

void LibraryGrouping::cutGroups(std::vector<std::vector<AuditMember>>& groups) {
    for (std::size_t begin = 0; begin < levels_.size();) {
        std::size_t end = begin + 1;
        while (end < levels_.size() && samePuzzle(levels_[begin], levels_[end])) ++end;
        if (end - begin >= 2) {
            std::vector<AuditMember>& group = groups.emplace_back();
            for (std::size_t i = begin; i < end; ++i) group.push_back(member(levels_[i]));
        }
        begin = end;
    }
}

AuditMember LibraryGrouping::member(const AuditedLevel& level) {
    const index::IndexEntry entry = entries_.entry(level.entry);
    return {level.file,
            entry.levelNumber,
            entry.firstLine,
            entry.lastLine,
            entry.form.canonicalWidth,
            entry.form.canonicalHeight,
            titleOf(level.title),
            draw_ ? std::move(pictures_[level.order]) : canonical::CanonicalPicture{}};
}

std::string LibraryGrouping::titleOf(std::uint32_t title) const {
    if (title == AuditedLevel::NO_TITLE) return {};
    const std::size_t from = title == 0 ? 0 : titleEnds_[title - 1];
    return titleText_.substr(from, titleEnds_[title] - from);
}

}  // namespace

void prepareAuditLevel(pipeline::PreparedLevel& prepared,
                       canonical::CanonicalWorkspace& workspace) {
    if (prepared.invalid() || !prepared.prepare(workspace, true)) return;
    prepared.playerRegion =
        puzzle::playerRegion(prepared.form(), prepared.cells(), workspace.walk());
}

void readAuditedLevels(const std::vector<std::string>& files, unsigned workers,
                       const std::function<void(const std::string&)>& unreadable,
                       std::int64_t& levelsRead, std::int64_t& invalidLevels,
                       const std::function<void(pipeline::PreparedLevel&, std::size_t file)>& visit,
                       FormsWhere formsWhere) {
    pipeline::ReadOptions options;
    if (formsWhere.plans != nullptr) {
        for (const std::optional<pipeline::FilePlan>& plan : *formsWhere.plans) {
            options.plans.push_back(plan ? &*plan : nullptr);
        }
    }
    pipeline::LevelPipeline pipeline(
        files,
        [&formsWhere](pipeline::PreparedLevel& prepared, canonical::CanonicalWorkspace& workspace) {
            if (formsWhere.invariants != nullptr && !prepared.invalid() &&
                pipeline::leaveOutUnwanted(prepared, *formsWhere.invariants, *formsWhere.invariant,
                                           workspace.walk())) {
                return;
            }
            prepareAuditLevel(prepared, workspace);
        },
        files.empty() ? 0 : workers, std::move(options));
    for (std::size_t f = 0; f < files.size();) {
        pipeline::Batch batch = pipeline.take();
        if (batch.unreadable && unreadable) unreadable(files[batch.file]);
        for (pipeline::PreparedLevel& prepared : batch.levels) {
            ++levelsRead;
            if (prepared.leftOut()) {
                if (formsWhere.levelsLeftOut != nullptr) ++*formsWhere.levelsLeftOut;
                if (formsWhere.levelsUnbuilt != nullptr && prepared.unbuilt()) {
                    ++*formsWhere.levelsUnbuilt;
                }
                continue;
            }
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
                          const std::function<void(const std::string&)>& unreadable,
                          const AuditPlan& plan) {
    LibraryAudit audit;
    audit.files = std::move(files);
    FormsWhere formsWhere{nullptr, &plan.invariant, plan.levelsLeftOut, nullptr,
                          plan.levelsUnbuilt};
    pipeline::InvariantSet repeated;
    std::vector<std::optional<pipeline::FilePlan>> plans;
    if (!plan.formEvery) {
        pipeline::InvariantCensus census(audit.files, workers, plan.invariant,
                                         pipeline::InvariantCensus::Kept::RepeatedOnly);
        repeated = census.repeatedOverall();
        for (std::size_t f = 0; plan.fromPlans && f < audit.files.size(); ++f) {
            plans.push_back(census.takePlan(f, repeated));
        }
        formsWhere.invariants = &repeated;
        formsWhere.plans = &plans;
    }
    LibraryGrouping grouping(draw);
    readAuditedLevels(
        audit.files, workers, unreadable, audit.levelsRead, audit.invalidLevels,
        [&grouping](pipeline::PreparedLevel& prepared, std::size_t file) {
            grouping.keep(prepared, file);
        },
        formsWhere);
    grouping.sort(workers);
    grouping.cutGroups(audit.groups);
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

}  // namespace krovane::groups
