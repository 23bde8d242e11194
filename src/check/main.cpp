#include <string>
#include <vector>

#include "check/report_sink.h"
#include "check/run.h"
#include "pipeline/level_pipeline.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    const krovane::platform::ConsoleOutput console;
    krovane::check::StandardStreams streams;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    krovane::check::runKrovane(arguments, streams, krovane::pipeline::workerCount());
    return streams.finish();
}
