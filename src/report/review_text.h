// The review of a submission as text, a submitted level at a time: the
// level's line (as the groups print a member, with its title), then its
// verdict and the relations behind it, each related level on a line of its
// own under how it relates, then the level's warnings; the warnings about
// whole files, file by file, before the levels; last the summary line.
//
//   variants.hsb level 4 (lines 23 - 31)  Charlie turned, a wall added
//     variant at distance 1 (1 wall), turned 120 degrees clockwise, of
//       Collections/classic/starter.hsb level 3 (lines 17 - 22)  Charlie
//       and 1 copy of it
//     and 2 more
//
//   22 levels: 9 copies, 6 variants, 6 new, 1 invalid; 3 warnings
#pragma once

#include <string>

#include "report/sink.h"
#include "review/review.h"

namespace krovane::report {

class ReviewTextWriter : public review::ReviewSink {
  public:
    explicit ReviewTextWriter(const TextSink& sink) : sink_(sink) {}

    void start(const review::ReviewStart& start) override;
    void file(const review::FileResult& file) override;
    void level(const review::LevelResult& level) override;
    void finish(const review::ReviewSummary& summary) override;

  private:
    // "PATH level N (lines A - B)", and "  TITLE" after it.
    std::string levelLine(const review::LevelRef& level) const;
    // The relation's own line: what relates the two, and how the other lies.
    std::string relationLine(const review::Relation& relation, review::Verdict verdict) const;

    const TextSink sink_;
    const std::vector<std::string>* files_ = nullptr;
};

// "22 levels: 9 copies, 6 variants, 6 new, 1 invalid; 3 warnings"
std::string reviewSummaryLine(const review::ReviewSummary& summary);

// "1 wall, 2 boxes", or "no cell differs".
std::string describeCellDifferences(const near::CellDifferences& differences);

}  // namespace krovane::report
