/*
 * Alternates between the calling thread and the workers: a group of levels is gathered, related in
 * parallel, then recorded on the calling thread before its batches go back. The gathered levels
 * are pointers into those batches, so a batch must not be given back before recording is done. A
 * worker writes only to its own relater and to the slot of the level it was handed, so the results
 * need no lock. Recording goes by slot, so its order does not depend on which worker finished
 * first.
 */
#include "review/library_pass.h"

#include "groups/library_audit.h"
#include "support/in_parallel.h"

namespace krovane::review {

namespace {

// Valid levels related at once: enough that starting the workers costs
// little beside the work, few enough that the batches held stay small.
constexpr std::size_t GROUP_LEVELS = 16384;

}  // namespace

LibraryPass::LibraryPass(const std::vector<std::string>& files, std::vector<Relater>& relaters,
                         RelatedLevels& related, unsigned workers, const ReviewProgress& progress)
    : files_(files),
      relaters_(relaters),
      related_(related),
      workers_(workers),
      progress_(progress) {}

std::int64_t LibraryPass::run(const std::function<void(const std::string&)>& unreadable) {
    pipeline::LevelPipeline pipeline(files_, groups::prepareAuditLevel,
                                     files_.empty() ? 0 : workers_);
    while (takeGroup(pipeline, unreadable)) {
        relateGroup();
        recordGroup();
        giveBack(pipeline);
        tick();
    }
    return levelsRead_;
}

bool LibraryPass::takeGroup(pipeline::LevelPipeline& pipeline,
                            const std::function<void(const std::string&)>& unreadable) {
    held_.clear();
    // A batch is taken whole, so a group may run over: 16,383 levels held and a batch of 100 valid
    // ones make 16,483.
    while (filesDone_ < files_.size() && held_.size() < GROUP_LEVELS) {
        pipeline::Batch& batch = batches_.emplace_back(pipeline.take());
        if (batch.unreadable && unreadable) unreadable(files_[batch.file]);
        for (pipeline::PreparedLevel& prepared : batch.levels) {
            ++levelsRead_;
            if (prepared.hasForm()) held_.push_back({&prepared, batch.file});
        }
        if (batch.lastOfFile) ++filesDone_;
    }
    // A last group without a valid level still counts, so that its batches are given back.
    return !batches_.empty();
}

void LibraryPass::relateGroup() {
    // The slots only grow and keep their memory; those past the group's size hold leftovers of a
    // larger group.
    if (found_.size() < held_.size()) {
        found_.resize(held_.size());
        areas_.resize(held_.size());
    }
    support::inParallel(
        held_.size(), workers_,
        [this](unsigned worker, std::size_t i) { relateOne(relaters_[worker], i); },
        [this] { tick(); });
}

void LibraryPass::relateOne(Relater& relater, std::size_t i) {
    const pipeline::PreparedLevel& prepared = *held_[i].level;
    const near::NearArea& area = relater.areaOf(prepared);
    found_[i].clear();
    // UINT32_MAX sets no limit by order: a library level may relate to any submitted level.
    relater.relate({prepared.entry()->form, prepared.playerRegion, area}, UINT32_MAX, found_[i]);
    // The area is the relater's scratch, overwritten by this worker's next level, hence the copy.
    if (!found_[i].empty()) areas_[i] = area;
}

void LibraryPass::recordGroup() {
    for (std::size_t i = 0; i < held_.size(); ++i) {
        if (found_[i].empty()) continue;
        const pipeline::PreparedLevel& prepared = *held_[i].level;
        const collection::Level& level = prepared.level();
        const MetLevel met{
            {held_[i].file, level.levelNumber, level.firstLine, level.lastLine, level.title},
            *prepared.entry(),
            prepared.playerRegion,
            areas_[i],
            near::canonicalPlayer(prepared.form()),
            canonical::Symmetry::fromVariantCode(prepared.form().variantCode)};
        // One related level however many relations it has: three found give one add and three
        // calls to link.
        const std::uint32_t related = related_.add(met);
        for (const Found& found : found_[i]) related_.link(found.submitted, related, found);
    }
}

void LibraryPass::giveBack(pipeline::LevelPipeline& pipeline) {
    for (pipeline::Batch& batch : batches_) pipeline.giveBack(batch);
    batches_.clear();
    held_.clear();
}

void LibraryPass::tick() const {
    if (progress_) progress_(filesDone_, files_.size(), related_.linkCount());
}

}  // namespace krovane::review
