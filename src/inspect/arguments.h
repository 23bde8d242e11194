// What krovane-inspect's modes share about their arguments and outputs: the
// exit statuses, the walk of the PATHs, the options of the library modes,
// and the page of --html.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/sink.h"

namespace krovane::inspect {

// Exit statuses.
inline constexpr int SUCCESS = 0;
inline constexpr int DIFFERENT = 1;  // --pair: different puzzles
inline constexpr int BAD_ARGUMENTS = 2;

// The largest N of --similar and --review's --within.
inline constexpr std::int32_t MAX_DISTANCE = 16;

// N: a whole number from 0 to MAX_DISTANCE, into `distance`; false, leaving
// it as it is, for anything else.
bool parseDistance(const std::string& text, std::int32_t& distance);

// Whether an argument is meant as an option: "-h" is what people try for
// help, and as a path it would only be reported missing.
bool isOption(const std::string& argument);

// The problem with the PATHs of a mode that takes nothing else (an option
// among them, or none given), or an empty string.
std::string pathsProblem(const std::vector<std::string>& paths);

// The files that `paths` name, walked as krovane walks its arguments: a
// folder gives every file below it, a pattern every match, in walk order.
// A path that names nothing is named on standard error and makes `status`
// BAD_ARGUMENTS; the other paths are still walked.
std::vector<std::string> walkPaths(const std::vector<std::string>& paths, int& status);

// Names a file that could not be read on standard error.
void reportUnreadable(const std::string& path, int& status);

// The options of the library modes and their PATHs.
struct LibraryOptions {
    std::optional<std::string> page;   // --html PAGE
    bool json = false;                 // --json
    std::vector<std::string> against;  // --against PATH, where `allowAgainst`
    std::optional<std::size_t> limit;  // --limit K, with --against's modes
    std::vector<std::string> paths;
};

// Reads args[first...] into `options`; an empty string, or what is wrong.
std::string parseLibraryOptions(const std::vector<std::string>& args, std::size_t first,
                                bool allowAgainst, LibraryOptions& options);

// The reports' sink for standard output; main checks that it was written.
report::TextSink standardOutput();

// The page of --html. Opened before the search, after the walk: refused
// when it is a folder or one of the files the run reads (by identity, not
// by spelling), so that no run writes over its input, and created at once,
// so that an unwritable path fails before the work.
class PageOutput {
  public:
    // Empty, or what is wrong.
    std::string open(const std::string& page, const std::vector<std::string>& inputs);
    void write(std::string_view html) {
        out_.write(html.data(), static_cast<std::streamsize>(html.size()));
    }
    // A sink that writes to the page, which must outlive it.
    report::TextSink sink() {
        return [this](std::string_view html) { write(html); };
    }
    // After the last write: SUCCESS, or BAD_ARGUMENTS with a message naming
    // the page.
    int close();

  private:
    std::string path_;
    std::ofstream out_;
};

// The message of a page that open refused, and the exit status.
int refusePage(const std::string& problem);

}  // namespace krovane::inspect
