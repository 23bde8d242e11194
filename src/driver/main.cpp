/*
 * Hands the command-line arguments, without the program name, to the run, and takes the exit
 * status from finishing the streams afterwards.
 */
#include <string>
#include <vector>

#include "driver/level_pipeline.h"
#include "driver/report_sink.h"
#include "driver/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    const krovane::platform::ConsoleOutput console;
    krovane::StandardStreams streams;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    krovane::runKrovane(arguments, streams, krovane::workerCount());
    return streams.finish();
}
