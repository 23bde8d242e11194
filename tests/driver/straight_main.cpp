// krovane with every reference level inserted into the sorted index one by
// one: the straightforward path that the deferred ordering must match.
#include "driver/program_entry.h"

int main(int argc, char** argv) {
    return krovane::runKrovane(argc, argv, false);
}
