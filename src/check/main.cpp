#include <string>
#include <vector>

#include "pipeline/level_pipeline.h"
#include "check/report_sink.h"
#include "check/run.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    const krovane::platform::ConsoleOutput console;
    krovane::StandardStreams streams;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    krovane::runKrovane(arguments, streams, krovane::workerCount());
    return streams.finish();
}
