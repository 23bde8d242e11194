// The run: banner, the reference phase over "Collections", the total, then
// the command-line arguments from left to right, options and paths.
#pragma once

namespace krovane {

// Returns the process exit status.
int runKrovane(int argc, const char* const* argv);

}  // namespace krovane
