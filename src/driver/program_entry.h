// The run: banner, the reference phase over "Collections", the total, then
// the command-line arguments from left to right, options and paths.
#pragma once

namespace krovane {

// Returns the process exit status. `deferReferenceOrder` false inserts every
// reference level into the sorted index at once, the slow straightforward
// way that the deferred ordering must match byte for byte.
int runKrovane(int argc, const char* const* argv, bool deferReferenceOrder = true);

}  // namespace krovane
