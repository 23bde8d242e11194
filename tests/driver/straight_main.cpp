// krovane the straightforward way: one thread, every reference level
// inserted into the sorted index one by one, each checked file's own levels
// in a sorted index. The fast paths must report exactly what this reports.
#include "driver/program_entry.h"

int main(int argc, char** argv) {
    return krovane::runKrovane(argc, argv, true);
}
