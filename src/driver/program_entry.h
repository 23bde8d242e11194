// The run: banner, the reference phase over "Collections", the total, then
// the command-line arguments from left to right, options and paths.
#pragma once

namespace krovane {

// Returns the process exit status. `straightforward` runs the slow literal
// way that the fast paths must match byte for byte: one thread, every
// reference level inserted into the sorted index at once, and each checked
// file's own levels kept in a sorted index too.
int runKrovane(int argc, const char* const* argv, bool straightforward = false);

}  // namespace krovane
