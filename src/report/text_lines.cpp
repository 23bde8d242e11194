/*
 * Formats the shared lines and counts as strings, with no state and no newline at the end, so the
 * caller ends the line or joins it to more text.
 */
#include "report/text_lines.h"

#include "support/text.h"

namespace krovane::report {

std::string memberLine(const std::string& path, std::int64_t levelNumber, std::int64_t firstLine,
                       std::int64_t lastLine, const std::string& title) {
    std::string text;
    // The casts match the arguments to %lld, whatever type std::int64_t is on the platform.
    support::appendFormat(text, "  %s level %lld (lines %lld - %lld)", path.c_str(),
                          static_cast<long long>(levelNumber), static_cast<long long>(firstLine),
                          static_cast<long long>(lastLine));
    // An untitled level ends at the closing bracket, without trailing spaces.
    if (!title.empty()) text += "  " + title;
    return text;
}

std::string readCounts(std::size_t files, std::int64_t levelsRead, std::int64_t invalidLevels) {
    std::string text = support::countOf(static_cast<long long>(files), "file", "files");
    text += ", " + support::countOf(levelsRead, "level", "levels");
    // The invalid count is given even when it is zero.
    support::appendFormat(text, " read (%lld invalid)", static_cast<long long>(invalidLevels));
    return text;
}

std::string groupCounts(std::size_t groups, std::int64_t levelsInGroups) {
    return support::countOf(static_cast<long long>(groups), "group", "groups") + ", " +
           support::countOf(levelsInGroups, "level", "levels") + " in groups";
}

}  // namespace krovane::report
