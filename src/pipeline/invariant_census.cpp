#include "pipeline/invariant_census.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "pipeline/level_pipeline.h"
#include "support/in_parallel.h"
#include "support/sort_in_parts.h"

namespace krovane::pipeline {

namespace {

using Values = std::vector<canonical::LayoutInvariant>;

// Leaves each value of the sorted [begin, end) once, from `out` on (at or
// before `begin`); appends those met twice or more to `repeated`. Returns
// where what it left ends.
Values::iterator keepRunsOnce(Values::iterator begin, Values::iterator end, Values::iterator out,
                              Values& repeated) {
    for (auto run = begin; run != end;) {
        auto next = run + 1;
        while (next != end && *next == *run) ++next;
        if (next - run >= 2) repeated.push_back(*run);
        *out++ = *run;
        run = next;
    }
    return out;
}

// Sorts `values` on `threads` threads and leaves each value once, in
// order; appends those met twice or more to `repeated`.
void keepEachOnce(Values& values, unsigned threads, Values& repeated) {
    // The values of one file are sorted already.
    if (!std::is_sorted(values.begin(), values.end())) {
        support::sortOnThreads(values, std::less<>(), threads);
    }
    values.erase(keepRunsOnce(values.begin(), values.end(), values.begin(), repeated),
                 values.end());
}

// Sorts each file's values, values[starts[f], starts[f + 1]), and leaves
// each once, one file after another; appends those met twice or more within
// a file to `repeated`. The files are sorted at once, each on a thread of
// its own, after the reading rather than on the thread taking the levels,
// which the readers wait for; a file of more values than a part of a
// sorting on threads is sorted on every thread by itself.
void keepEachOncePerFile(Values& values, const std::vector<std::size_t>& starts, unsigned threads,
                         Values& repeated) {
    const std::size_t files = starts.size() - 1;
    const auto large = [&starts](std::size_t f) {
        return starts[f + 1] - starts[f] >= 2 * support::PART_FROM;
    };
    support::inParallel(files, threads, [&](unsigned, std::size_t f) {
        if (!large(f)) std::sort(values.begin() + starts[f], values.begin() + starts[f + 1]);
    });
    for (std::size_t f = 0; f < files; ++f) {
        if (!large(f)) continue;
        if (files == 1) {
            support::sortOnThreads(values, std::less<>(), threads);
            continue;
        }
        Values part(values.begin() + starts[f], values.begin() + starts[f + 1]);
        support::sortOnThreads(part, std::less<>(), threads);
        std::copy(part.begin(), part.end(), values.begin() + starts[f]);
    }
    auto out = values.begin();
    for (std::size_t f = 0; f < files; ++f) {
        out =
            keepRunsOnce(values.begin() + starts[f], values.begin() + starts[f + 1], out, repeated);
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

void InvariantCensus::readFiles(const canonical::InvariantFunction& invariant, unsigned workers,
                                std::vector<canonical::LayoutInvariant>& values,
                                std::vector<std::size_t>& starts) {
    const std::size_t fileCount = files_.size();
    LevelPipeline pipeline(
        files_,
        [&invariant](PreparedLevel& prepared, canonical::CanonicalWorkspace& workspace) {
            const bool invalid = prepared.invalid();
            if (!invalid) {
                prepared.invariant = invariantBy(invariant, prepared.level(), workspace.walk());
            }
            prepared.place = LevelPlace::of(prepared.level(), invalid);
        },
        fileCount == 0 ? 0 : workers);
    starts.assign(1, 0);
    plans_.resize(fileCount);
    for (std::size_t f = 0; f < fileCount; ++f) {
        FilePlan& plan = plans_[f];
        for (bool last = false; !last;) {
            Batch batch = pipeline.take();
            for (const PreparedLevel& level : batch.levels) {
                if (level.place.kind == PlannedLevel::Kind::Valid) {
                    values.push_back(level.invariant);
                }
                plan.add(level.place, level.invariant);
            }
            if (batch.unreadable) plan = FilePlan::unusable();
            last = batch.lastOfFile;
            pipeline.giveBack(batch);
        }
        starts.push_back(values.size());
    }
}

InvariantCensus::InvariantCensus(const std::vector<std::string>& files, unsigned workers,
                                 const canonical::InvariantFunction& invariant, Kept kept)
    : files_(files) {
    // Every file's values, one file after another (the readers gone once
    // read); then each file's once, and the values repeated within a file,
    // always counting the value of levels without a form.
    Values values;
    std::vector<std::size_t> starts;
    readFiles(invariant, workers, values, starts);
    const unsigned threads = std::max(workers, 1u);
    levels_ = values.size();
    Values repeated{canonical::NO_AREA_INVARIANT};
    keepEachOncePerFile(values, starts, threads, repeated);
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
