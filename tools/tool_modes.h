// The modes of krovane-inspect, one file each: the listing and the
// drawings, a pair side by side, and the library's groups. Each takes the
// arguments after its option and returns the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collection/text.h"

namespace krovane::tool {

// Exit statuses.
inline constexpr int SUCCESS = 0;
inline constexpr int DIFFERENT = 1;  // --pair: different puzzles
inline constexpr int BAD_ARGUMENTS = 2;

int listLevels(const std::vector<std::string>& paths);
int drawLevels(const std::vector<std::string>& paths);
// Exactly four arguments: FILE LEVEL FILE LEVEL.
int drawPair(const std::vector<std::string>& args);
int auditGroups(const std::vector<std::string>& args);
// `mode` is --similar, --same-board or --reversed; `args` follow it.
int findNearDuplicates(const std::string& mode, const std::vector<std::string>& args);

// The largest N of --similar.
inline constexpr std::int32_t MAX_DISTANCE = 16;

// The files that `paths` name, walked as krovane walks its arguments: a
// folder gives every file below it, a pattern every match, in walk order.
// A path that names nothing is named on standard error and makes `status`
// BAD_ARGUMENTS; the other paths are still walked.
std::vector<std::string> walkPaths(const std::vector<std::string>& paths, int& status);

// Names a file that could not be read on standard error.
void reportUnreadable(const std::string& path, int& status);

// The options of the library modes and their PATHs.
struct LibraryOptions {
    std::string page;                  // --html PAGE
    bool json = false;                 // --json
    std::vector<std::string> against;  // --against PATH, where `allowAgainst`
    std::vector<std::string> paths;
};

// Reads args[first...] into `options`; an empty string, or what is wrong.
std::string parseLibraryOptions(const std::vector<std::string>& args, std::size_t first,
                                bool allowAgainst, LibraryOptions& options);

// Writes `html` to `page`: SUCCESS, or BAD_ARGUMENTS with a message.
int writePage(const std::string& page, const std::string& html);

// A short usage on standard error, for bad arguments.
int usageError(const std::string& problem);

}  // namespace krovane::tool
