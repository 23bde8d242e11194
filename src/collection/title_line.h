// A level's title line, as the common collection format names a level that
// has no Title key: the last non-blank text line before the level, when a
// blank line or the start of the file stands before that line. A leading
// ';' (a comment mark) and surrounding quotes are dropped, so `; erim_hex1`
// gives erim_hex1 and `"dws001"` gives dws001. Blank lines may stand
// between the title line and the level.
//
// Two kinds of text line are never titles, and stand in the way of one:
// key lines (one word before a ':', as in `Author: Someone` or
// `Difficulty: 3`, the metadata that files write beside their levels), and
// lines drawn like level rows that do not start with '#' (such a line is a
// misdrawn row, which the diagnostics report).
//
// The collection reader and the diagnostics both follow the lines with a
// TitleLineTracker, so that every tool names a level alike. Its cost is a
// blank test per line outside the levels; only a non-blank line after a
// blank one is looked at further, and only a title line is copied.
#pragma once

#include <string>
#include <string_view>

namespace krovane::collection {

// The title that a title line gives: without surrounding spaces, a leading
// ';' and then a pair of surrounding quotes ('"' or '\''); empty when
// nothing is left.
std::string_view titleLineText(std::string_view line);

// Whether the line is a key line: before its first ':' stands one word of
// letters, digits, '-' and '_', starting with a letter.
bool isKeyLine(std::string_view line);

// Whether a line that is no level row is drawn like one: level characters
// only ('#', '$', '*', '.', '@', '+', '-', '_' and spaces), a wall among
// them, but another character than '#' first.
bool drawnLikeRow(std::string_view line);

// Follows the lines of a file to give each level its title line. It is told
// every line that is no level row, and the first row of every level.
class TitleLineTracker {
  public:
    // A line that is no level row.
    void otherLine(std::string_view line);
    // A level starts: its title line, or empty. Valid until the next call.
    std::string_view levelStarts();

  private:
    std::string title_;
    // The last non-blank line so far is a title line, and title_ its text.
    bool titled_ = false;
    // The line before is blank, or there is none.
    bool afterBlank_ = true;
};

}  // namespace krovane::collection
