// Each submitted level's verdict and result, made from its links once every
// relation is known. A relation names its puzzle's first level in walk
// order among those before the submitted level (for a copy, the first copy
// in the library's walk order, or else the first earlier submitted one),
// and lists the puzzle's other levels before it as its copies.
#pragma once

#include <cstdint>
#include <vector>

#include "review/related.h"
#include "review/review.h"
#include "review/submission.h"

namespace krovane::review {

class Results {
  public:
    Results(const Submission& submission, const RelatedLevels& related, std::size_t limit)
        : submission_(submission), related_(related), limit_(limit) {}

    Verdict verdictOf(std::uint32_t s) const;
    // The result of submitted level s; its warnings are copied.
    LevelResult resultOf(std::uint32_t s) const;

  private:
    // The puzzle's levels before submitted level `level`, in walk order.
    std::vector<std::uint32_t> membersBefore(std::uint32_t puzzle, const LevelRef& level) const;
    // The relation a link stands for.
    Relation relationOf(const SubmittedLevel& level, const Link& link) const;
    // The variant's links, closest first, then most specific, then by the
    // walk order of the level each names.
    std::vector<const Link*> rankedLinks(std::uint32_t s) const;

    const Submission& submission_;
    const RelatedLevels& related_;
    std::size_t limit_;
};

}  // namespace krovane::review
