// The pieces of text both searches' reports share: the line of one level
// of a group or pair, and the counts that open every summary line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace krovane::report {

// "  PATH level N (lines A - B)", and "  TITLE" after it when there is one.
std::string memberLine(const std::string& path, std::int64_t levelNumber, std::int64_t firstLine,
                       std::int64_t lastLine, const std::string& title);

// "3 files, 12 levels read (1 invalid)"
std::string readCounts(std::size_t files, std::int64_t levelsRead, std::int64_t invalidLevels);

// "2 groups, 5 levels in groups"
std::string groupCounts(std::size_t groups, std::int64_t levelsInGroups);

}  // namespace krovane::report
