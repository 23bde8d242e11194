// The library's one pass: its levels read through the level pipeline as
// the library audit reads them (canonical form, cells and player region on
// the pipeline's workers), then taken a group of batches at a time, each
// level of the group related to the submitted levels on the review's
// workers (one relater each), and the levels with relations kept in walk
// order on this thread. The library is never held: memory is the batches
// in flight, the submission's index and what was found.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/level_pipeline.h"
#include "review/related.h"
#include "review/relater.h"

namespace krovane::review {

// Progress: library files read, of all, relations found so far.
using ReviewProgress = std::function<void(std::uint64_t, std::uint64_t, std::uint64_t)>;

class LibraryPass {
  public:
    // `files` are the library's, indexed as the review's files are.
    LibraryPass(const std::vector<std::string>& files, std::vector<Relater>& relaters,
                RelatedLevels& related, unsigned workers, const ReviewProgress& progress);

    // Reads and relates every level; returns the number of levels read.
    std::int64_t run(const std::function<void(const std::string&)>& unreadable);

  private:
    // One level of the group: the batch's level and its file.
    struct Held {
        pipeline::PreparedLevel* level = nullptr;
        std::size_t file = 0;
    };

    // Takes batches until the group holds enough valid levels or the files
    // end; false when nothing was left to take.
    bool takeGroup(pipeline::LevelPipeline& pipeline,
                   const std::function<void(const std::string&)>& unreadable);
    // Relates every level of the group, on the workers.
    void relateGroup();
    // One level of the group, on a worker.
    void relateOne(Relater& relater, std::size_t i);
    // Keeps the group's levels with relations, in walk order.
    void recordGroup();
    // Hands the group's batches back to be read into again.
    void giveBack(pipeline::LevelPipeline& pipeline);
    // Reports progress, from this thread.
    void tick() const;

    const std::vector<std::string>& files_;
    std::vector<Relater>& relaters_;
    RelatedLevels& related_;
    const unsigned workers_;
    const ReviewProgress& progress_;
    std::size_t filesDone_ = 0;
    std::int64_t levelsRead_ = 0;
    // The group under way: its batches, its valid levels, and for each what
    // was found and, when something was, its area.
    std::vector<pipeline::Batch> batches_;
    std::vector<Held> held_;
    std::vector<std::vector<Found>> found_;
    std::vector<near::NearArea> areas_;
};

}  // namespace krovane::review
