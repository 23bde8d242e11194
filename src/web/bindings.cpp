// The module's JavaScript face (embind), for the page's worker and the Node
// test:
//   run(mode, options, library, submission, progress) -> result
// mode is a name of run.h's table ("groups", "similar", "review"); options an object
// whose fields the mode reads (similar, review: distance, limit); library and
// submission arrays of {name, bytes} (bytes a Uint8Array, an ArrayBuffer or
// a string); progress a function (done, all, found) or undefined. The
// result is {status, messages, text, json, page, levels}: the reports as
// Uint8Arrays of the bytes krovane-inspect writes (a title need not be
// UTF-8), and levels an array of {file, level, title, verdict}.
//   modes() -> the names of the modes; version() -> the version line.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "support/version.h"
#include "web/run.h"

namespace krovane::web {

namespace {

using emscripten::val;

// The run's folder in emscripten's file system.
constexpr const char* RUN_FOLDER = "/krovane-run";

std::vector<InputFile> filesOf(const val& list) {
    std::vector<InputFile> files;
    if (list.isUndefined() || list.isNull()) return files;
    const auto count = list["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        const val file = list[i];
        files.push_back({file["name"].as<std::string>(), file["bytes"].as<std::string>()});
    }
    return files;
}

RunOptions optionsOf(const std::string& mode, const val& options, val progress) {
    RunOptions read;
    read.mode = mode;
    if (!options.isUndefined() && !options.isNull()) {
        if (const val distance = options["distance"]; !distance.isUndefined()) {
            read.distance = distance.as<std::int32_t>();
        }
        if (const val limit = options["limit"]; !limit.isUndefined() && !limit.isNull()) {
            read.limit = static_cast<std::size_t>(limit.as<double>());
        }
    }
    if (progress.typeOf().as<std::string>() == "function") {
        read.progress = [progress](std::uint64_t done, std::uint64_t all, std::uint64_t found) {
            progress(static_cast<double>(done), static_cast<double>(all),
                     static_cast<double>(found));
        };
    }
    return read;
}

// A copy of `bytes` as a Uint8Array.
val bytesOf(const std::string& bytes) {
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(),
                                            reinterpret_cast<const unsigned char*>(bytes.data())));
}

val resultOf(const RunResult& result) {
    val out = val::object();
    out.set("status", result.status);
    out.set("messages", result.messages);
    out.set("text", bytesOf(result.text));
    out.set("json", bytesOf(result.json));
    out.set("page", bytesOf(result.page));
    val levels = val::array();
    for (const SubmittedLevel& level : result.levels) {
        val one = val::object();
        one.set("file", level.file);
        one.set("level", static_cast<double>(level.level));
        one.set("title", bytesOf(level.title));
        one.set("verdict", std::string(review::verdictName(level.verdict)));
        levels.call<void>("push", one);
    }
    out.set("levels", levels);
    return out;
}

val run(const std::string& mode, const val& options, const val& library, const val& submission,
        const val& progress) {
    const RunInput input{filesOf(library), filesOf(submission)};
    return resultOf(runMode(input, optionsOf(mode, options, progress), RUN_FOLDER));
}

val modes() {
    val names = val::array();
    for (const std::string& name : modeNames()) names.call<void>("push", name);
    return names;
}

std::string version() {
    return support::VERSION_LINE;
}

}  // namespace

EMSCRIPTEN_BINDINGS(krovane) {
    emscripten::function("run", &run);
    emscripten::function("modes", &modes);
    emscripten::function("version", &version);
}

}  // namespace krovane::web
