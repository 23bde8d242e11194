// krovane-inspect: shows authors what the tool compares.
//   krovane-inspect FILE...                    one line per level:
//     PATH SLOT FIRSTLINE LASTLINE PLAYERCELL WIDTH HEIGHT CW CH CPC VARIANT KEYHEX
//   krovane-inspect --draw FILE...             each level drawn in its canonical orientation
//   krovane-inspect --pair FILE LEVEL FILE LEVEL   two levels side by side, and the verdict
//   krovane-inspect --groups [--html PAGE] PATH...  every group of duplicates in a library
#include <cstdio>
#include <string>

#include "inspect_modes.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    using namespace krovane::inspect;
    const krovane::platform::ConsoleOutput console;
    const std::string mode = argc > 1 ? argv[1] : "";
    int status;
    if (mode == "--pair") {
        if (argc != 6) {
            std::fprintf(stderr, "usage: krovane-inspect --pair FILE LEVEL FILE LEVEL\n");
            return 2;
        }
        status = drawPair(argv + 2);
    } else if (mode == "--groups") {
        status = auditGroups(argc - 2, argv + 2);
    } else if (mode == "--draw") {
        status = drawLevels(argc - 2, argv + 2);
    } else {
        status = listLevels(argc - 1, argv + 1);
    }
    return std::fflush(stdout) == 0 ? status : 2;
}
