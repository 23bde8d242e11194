#include "driver/program_entry.h"

int main(int argc, char** argv) {
    return krovane::runKrovane(argc, argv);
}
