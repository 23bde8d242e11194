#include "pipeline/invariant_census.h"

#include <algorithm>

#include "pipeline/level_pipeline.h"

namespace krovane::pipeline {

namespace {

using Values = std::vector<canonical::LayoutInvariant>;

// Leaves each value of `values` from `from` on once, in order, and appends
// those met twice or more to `repeated`.
void keepEachOnce(Values& values, std::size_t from, Values& repeated) {
    const auto begin = values.begin() + static_cast<std::ptrdiff_t>(from);
    std::sort(begin, values.end());
    auto out = begin;
    for (auto run = begin; run != values.end();) {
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
    std::sort(values.begin(), values.end());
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

InvariantCensus::InvariantCensus(std::vector<std::string> files, unsigned workers,
                                 const canonical::InvariantFunction& invariant) {
    const std::size_t fileCount = files.size();
    LevelPipeline pipeline(
        std::move(files),
        [&invariant](PreparedLevel& prepared, canonical::CanonicalWorkspace& workspace) {
            if (!prepared.invalid()) {
                prepared.invariant = invariantBy(invariant, prepared.level(), workspace.walk());
            }
        },
        fileCount == 0 ? 0 : workers);
    // Every file's values, each file's once; the values repeated within a
    // file, always counting the value of levels without a form.
    Values values;
    Values repeated{canonical::NO_AREA_INVARIANT};
    for (std::size_t file = 0; file < fileCount; ++file) {
        const std::size_t start = values.size();
        for (bool last = false; !last;) {
            Batch batch = pipeline.take();
            for (const PreparedLevel& level : batch.levels) {
                if (!level.invalid()) values.push_back(level.invariant);
            }
            last = batch.lastOfFile;
            pipeline.giveBack(batch);
        }
        levels_ += values.size() - start;
        keepEachOnce(values, start, repeated);
    }
    // A value in two files is repeated overall; so is one repeated in a file.
    Values overall = repeated;
    keepEachOnce(values, 0, overall);
    every_ = InvariantSet::of(std::move(values));
    repeatedOverall_ = InvariantSet::of(std::move(overall));
    repeatedWithinFiles_ = InvariantSet::of(std::move(repeated));
}

}  // namespace krovane::pipeline
