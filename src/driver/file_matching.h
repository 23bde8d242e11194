// One collection file: read it, report its level count, and enter each
// level into the reference index, or look it up there and among the earlier
// levels of the same file and report what it duplicates.
#pragma once

#include <string>

#include "driver/run_state.h"

namespace krovane {

void processFile(const std::string& path, RunState& state);

// The reference name of a path: the part after its first '/', unless that
// '/' is the first character; otherwise the whole path.
std::string referenceName(const std::string& path);

}  // namespace krovane
