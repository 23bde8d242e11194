// The near-duplicate searches' reports, written one relation at a time
// through a sink, so that memory holds the compact records and never the
// text: --similar's pairs of puzzles (each side's levels, "  and" between
// them), the groups of --same-board and --reversed (side by side), and the
// summary line, which counts what was found even when only the closest
// `shown` are written.
#pragma once

#include <cstddef>
#include <string>

#include "near/search.h"
#include "report/sink.h"

namespace krovane::report {

// The text report: every relation up to `shown`, then the summary line.
void writeNearText(const near::NearSearch& search, std::size_t shown, const TextSink& sink);

// "3 files, 11 levels read (1 invalid), 4 pairs" or "..., 1 group, 3 levels in groups".
std::string nearSummary(const near::NearSearch& search);

// "Pair 1: distance 2 (1 wall, 1 box), the second turned 60 degrees clockwise"
std::string pairHeading(const near::NearSearch& search, const near::PuzzlePair& pair,
                        std::size_t number);

// "1 wall, 2 boxes", or "player elsewhere".
std::string describeDifferences(const near::PuzzlePair& pair);

// "Group 2: 3 levels, one board" for the page, "Group 2: 3 levels" for text.
std::string groupHeading(const near::NearGroup& group, std::size_t number);

// The line of one level, as the library's groups print it (memberLine).
std::string nearMemberLine(const near::NearSearch& search, std::size_t level);

// How many levels a group holds.
std::size_t levelsIn(const near::NearGroup& group);

}  // namespace krovane::report
