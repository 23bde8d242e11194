// The near-duplicate searches as one JSON document, written a relation at
// a time: the summary, then for --similar each pair of puzzles (its
// distance, the counts of its differences, the symmetry, and the levels of
// its first and second puzzle) and for the others each group as a list of
// puzzles' levels (see json_stream.h for paths that are not UTF-8).
#pragma once

#include <cstddef>

#include "near/search.h"
#include "report/sink.h"

namespace krovane::report {

// Only the first `shown` relations are written; the summary counts all.
void writeNearJson(const near::NearSearch& search, std::size_t shown, const TextSink& sink);

}  // namespace krovane::report
