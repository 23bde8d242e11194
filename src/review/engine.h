// The review of a submission against a library (review.h is what it hands
// on). One pass over each:
// 1. the submission, read and checked (submission.h), and indexed
//    (submission_index.h);
// 2. the library, streamed once, each level related to every submitted
//    level through the index (library_pass.h);
// 3. each submitted level related to the submitted levels before it, the
//    same way;
// 4. the titles of the related library levels, from their files' title
//    lines, reading only the files that hold one;
// 5. the verdicts, the summary, and each submitted level's result handed
//    to the sink in order.
// A library file that is also submitted counts as submitted only, so that a
// keeper can review a library file for its defects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "review/library_pass.h"
#include "review/relater.h"
#include "review/review.h"

namespace krovane::review {

struct ReviewSettings {
    // N: relations within this many cells (and a third of the smaller area).
    std::int32_t within = 4;
    // Relations listed for a variant.
    std::size_t limit = 3;
    unsigned workers = 0;
    // Called now and then from the calling thread while the library is read.
    ReviewProgress progress;
};

// What the review's steps did, so that tests can show each ran.
struct ReviewStatistics {
    RelateStatistics relate;
    std::uint64_t libraryFilesDropped = 0;  // library files that are submitted too
    std::uint64_t relatedLevels = 0;
    std::uint64_t titleFilesRead = 0;
};

// Reviews the levels of `submitted` against those of `library` (files in
// walk order) and hands the results to `sink`; returns the summary. A file
// that cannot be read is handed to `unreadable` when one is given.
ReviewSummary reviewSubmission(std::vector<std::string> library, std::vector<std::string> submitted,
                               const ReviewSettings& settings, ReviewSink& sink,
                               const std::function<void(const std::string&)>& unreadable = {},
                               ReviewStatistics* statistics = nullptr);

}  // namespace krovane::review
