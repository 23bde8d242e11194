// The modes of krovane-inspect, one file each, named after its option:
// review.cpp, list.cpp (no option: the listing), draw.cpp, pair.cpp, groups.cpp,
// similar.cpp, same_board.cpp and reversed.cpp. Each takes the arguments
// after its option and returns the exit status; main.cpp's table of modes
// gives each its option, usage and help, and dispatches to it.
#pragma once

#include <string>
#include <vector>

namespace krovane::inspect {

int reviewLevels(const std::vector<std::string>& args);
int listLevels(const std::vector<std::string>& args);
int drawLevels(const std::vector<std::string>& args);
int drawPair(const std::vector<std::string>& args);
int auditGroups(const std::vector<std::string>& args);
int findSimilar(const std::vector<std::string>& args);
int findSameBoard(const std::vector<std::string>& args);
int findReversed(const std::vector<std::string>& args);

// A short usage on standard error, after `problem` when there is one, for
// bad arguments; returns BAD_ARGUMENTS.
int usageError(const std::string& problem);

}  // namespace krovane::inspect
