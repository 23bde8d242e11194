#include "pipeline/invariant_census.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "pipeline/level_pipeline.h"
#include "support/sort_in_parts.h"

namespace krovane::pipeline {

namespace {

using Values = std::vector<canonical::LayoutInvariant>;

// Sorts `values` on `threads` threads and leaves each value once, in
// order; appends those met twice or more to `repeated`.
void keepEachOnce(Values& values, unsigned threads, Values& repeated) {
    // The values of one file are sorted already.
    if (!std::is_sorted(values.begin(), values.end())) {
        support::sortOnThreads(values, std::less<>(), threads);
    }
    auto out = values.begin();
    for (auto run = values.begin(); run != values.end();) {
        auto end = run + 1;
        while (end != values.end() && *end == *run) ++end;
        if (end - run >= 2) repeated.push_back(*run);
        *out++ = *run;
        run = end;
    }
    values.erase(out, values.end());
}

}  // namespace

InvariantSet InvariantSet::of(std::vector<canonical::LayoutInvariant> values) {
    InvariantSet set;
    if (!std::is_sorted(values.begin(), values.end())) std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    set.sorted_ = std::move(values);
    // About sixteen bits a value, 64 bits at least and 2^26 at most (8 MB).
    unsigned bits = 6;
    while (bits < 26 && (std::uint64_t{1} << bits) < 16 * set.sorted_.size()) ++bits;
    set.shift_ = 64 - bits;
    set.filter_.assign((std::size_t{1} << bits) / 64, 0);
    for (const canonical::LayoutInvariant value : set.sorted_) {
        const std::uint64_t bit = value >> set.shift_;
        set.filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    return set;
}

bool InvariantSet::holds(canonical::LayoutInvariant value) const {
    return std::binary_search(sorted_.begin(), sorted_.end(), value);
}

canonical::LayoutInvariant invariantBy(const canonical::InvariantFunction& invariant,
                                       const collection::Level& level, canonical::HexWalk& walk) {
    return invariant ? invariant(level, walk) : canonical::LayoutInvariantMaker(walk).of(level);
}

bool leaveOutUnwanted(PreparedLevel& prepared, const InvariantSet& wanted,
                      const canonical::InvariantFunction& invariant, canonical::HexWalk& walk) {
    // A level the reader did not build was found unwanted by a census.
    if (!prepared.level().unbuilt) {
        prepared.invariant = invariantBy(invariant, prepared.level(), walk);
        if (wanted.contains(prepared.invariant)) return false;
    }
    prepared.leaveOut();
    return true;
}

InvariantCensus::InvariantCensus(const std::vector<std::string>& files, unsigned workers,
                                 const canonical::InvariantFunction& invariant, Kept kept)
    : files_(files) {
    const std::size_t fileCount = files.size();
    LevelPipeline pipeline(
        files,
        [&invariant](PreparedLevel& prepared, canonical::CanonicalWorkspace& workspace) {
            const bool invalid = prepared.invalid();
            if (!invalid) {
                prepared.invariant = invariantBy(invariant, prepared.level(), workspace.walk());
            }
            prepared.place = LevelPlace::of(prepared.level(), invalid);
        },
        fileCount == 0 ? 0 : workers);
    // Every file's values, each file's once; the values repeated within a
    // file, always counting the value of levels without a form.
    const unsigned threads = std::max(workers, 1u);
    Values values;
    Values repeated{canonical::NO_AREA_INVARIANT};
    Values file;
    plans_.resize(fileCount);
    for (std::size_t f = 0; f < fileCount; ++f) {
        file.clear();
        FilePlan& plan = plans_[f];
        for (bool last = false; !last;) {
            Batch batch = pipeline.take();
            for (const PreparedLevel& level : batch.levels) {
                if (level.place.kind == PlannedLevel::Kind::Valid) file.push_back(level.invariant);
                plan.add(level.place, level.invariant);
            }
            if (batch.unreadable) plan = FilePlan::unusable();
            last = batch.lastOfFile;
            pipeline.giveBack(batch);
        }
        levels_ += file.size();
        keepEachOnce(file, threads, repeated);
        values.insert(values.end(), file.begin(), file.end());
    }
    file = Values();
    // A value in two files is repeated overall; so is one repeated in a file.
    Values overall = repeated;
    keepEachOnce(values, threads, overall);
    if (kept == Kept::Every) every_ = InvariantSet::of(std::move(values));
    repeatedOverall_ = InvariantSet::of(std::move(overall));
    repeatedWithinFiles_ = InvariantSet::of(std::move(repeated));
}

std::optional<FilePlan> InvariantCensus::takePlan(std::size_t file, const InvariantSet& wanted) {
    FilePlan plan = std::exchange(plans_[file], FilePlan::unusable());
    if (!plan.usable()) return std::nullopt;
    plan.fetchWhere(wanted);
    return plan;
}

}  // namespace krovane::pipeline
