/*
 * Turns the command line into one of three outcomes: the usage text, the version line or a full
 * run. All of them write to the same StandardStreams object, and each return path ends in its
 * finish(), whose result becomes the exit status. The whole argument list goes to runKrovane,
 * which gets options and paths still in their original order.
 */
#include <string>
#include <vector>

#include "driver/level_pipeline.h"
#include "driver/report_sink.h"
#include "driver/run.h"
#include "driver/version.h"
#include "platform/console.h"

namespace {

// Adjacent literals join into one string that already ends in a line break, so --help writes it as
// is, while the version line needs its own "\n".
constexpr const char* USAGE =
    "usage: krovane [OPTION | PATH]...\n"
    "       krovane --help | --version\n"
    "\n"
    "Finds duplicate levels of the hexagonal box-pushing puzzle. Every level below\n"
    "the folder Collections in the current folder is a reference level; then each\n"
    "PATH, from left to right, is read, and each of its levels is looked up among\n"
    "the reference levels and the earlier levels of its own file: the same puzzle\n"
    "turned, mirrored, drawn elsewhere, decorated differently outside the player's\n"
    "reach, or with the player elsewhere in its box-free region.\n"
    "\n"
    "  PATH       a file, a folder (every file below it) or a pattern with * and ?\n"
    "             in its last part\n"
    "  -*         show every reference level a level repeats, not just the first\n"
    "  -1         stop at the first reference match again (the default)\n"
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
    const krovane::platform::ConsoleOutput console;
    krovane::StandardStreams streams;
    // Skips argv[0]: `krovane a -0` gives {"a", "-0"}, and no arguments give an empty vector,
    // which the size tests below keep from being indexed.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Alone on the command line, --help and --version are asked of the
    // program; among other arguments they are paths, as they always were.
    if (arguments.size() == 1 && arguments[0] == "--help") {
        streams.write(USAGE);
        return streams.finish();
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        streams.write(krovane::VERSION_LINE);
        streams.write("\n");
        return streams.finish();
    }
    // Also reached with no arguments, and with `--help x`, where --help is passed on like any
    // other argument.
    krovane::runKrovane(arguments, streams, krovane::workerCount());
    return streams.finish();
}
