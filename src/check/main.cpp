/*
 * Starts the program: a lone --help or --version is answered directly, and anything else goes to
 * the run as one argument list. All output passes through one StandardStreams object, and each
 * path returns its finish(), so even the help text gives exit status 1 when it cannot be written.
 */
#include <string>
#include <vector>

#include "check/report_sink.h"
#include "check/run.h"
#include "pipeline/level_pipeline.h"
#include "platform/console.h"
#include "platform/memory_advice.h"
#include "support/version.h"

namespace {

// The options described here are applied by Run::execute as it goes from left to right, so "a -0
// b" shows unique levels for a but not for b.
constexpr const char* USAGE =
    "usage: krovane [OPTION | PATH]...\n"
    "       krovane --help | --version\n"
    "\n"
    "Finds duplicate levels of the hexagonal box-pushing puzzle. Every level below\n"
    "the folder Collections in the current folder is a library level; then each\n"
    "PATH, from left to right, is read, and each of its levels is looked up among\n"
    "the library levels and the earlier levels of its own file: the same puzzle\n"
    "turned, mirrored, drawn elsewhere, decorated differently outside the player's\n"
    "reach, or with the player elsewhere in its box-free region.\n"
    "\n"
    "  PATH       a file, a folder (every file below it) or a pattern with * and ?\n"
    "             in its last part\n"
    "  -*         show every library level a level repeats, not just the first\n"
    "  -1         stop at the first library match again (the default)\n"
    "  -0         do not show the \"is unique\" lines\n"
    "  --help     this text, when it is the only argument\n"
    "  --version  the version, when it is the only argument\n"
    "\n"
    "Options count only as written, and apply to the PATHs after them; any other\n"
    "argument is a PATH, and so are --help and --version among other arguments.\n"
    "The report goes to standard output; progress and missing paths go to\n"
    "standard error. Exit status: 0, or 1 when the report could not be written.\n";

}  // namespace

int main(int argc, char** argv) {
    // Declared before the streams, so it is destroyed after them and lasts past the final flush.
    const krovane::platform::ConsoleOutput console;
    krovane::platform::growHeapsInLargeSteps();
    // Its constructor calls setvbuf, which is valid only before other operations on standard
    // output.
    krovane::check::StandardStreams streams;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Alone on the command line, --help and --version are asked of the
    // program; among other arguments they are paths, as they always were.
    if (arguments.size() == 1 && arguments[0] == "--help") {
        streams.write(USAGE);
        return streams.finish();
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        streams.write(krovane::support::VERSION_LINE);
        streams.write("\n");
        return streams.finish();
    }
    // The returned bool can be ignored: it is false only after a failed write, which the streams
    // remember and finish() turns into status 1.
    krovane::check::runKrovane(arguments, streams, krovane::pipeline::workerCount());
    return streams.finish();
}
