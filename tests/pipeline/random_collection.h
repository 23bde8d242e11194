// A random collection file for the readers' oracle tests: levels of every
// shape among key lines, comments and blank lines, with every line end.
#pragma once

#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "collection/collection_parser.h"
#include "collection/line_reader.h"

namespace krovane::pipeline {

// A random collection file: levels of every shape among key lines (some of
// them indented), comments, blank and blank-looking lines, with LF, CR LF
// and lone CR line ends, now and then (when `longLines`) a level too large
// to build or a line too long to keep, and the last line with or without
// its end.
inline std::string randomCollection(std::mt19937& rng, bool longLines) {
    const auto chance = [&rng](unsigned percent) { return rng() % 100 < percent; };
    const auto pick = [&rng](const auto& choices) { return choices[rng() % std::size(choices)]; };
    static const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r"};
    static const char* const keyLines[] = {
        "Title: T",        "Author: A",    "Mouse: off", "MOUSE: ON", "  title : indented",
        "\tAuthor:tabbed", "Mouse: maybe", "Date: 2001", "Title:",    "author: a:b"};
    static const std::string_view otherLines[] = {
        "", "", "", "   ", "\t", "comment", "x # y", std::string_view("nul\0here", 8), "  text"};
    static const char cells[] = {' ', ' ', ' ', '#', '#', '$', '.', '*', '+', '@'};
    std::string text;
    if (chance(50)) text += "Title: Set\nAuthor: Someone\nMouse: off\n\n";
    const unsigned items = static_cast<unsigned>(rng() % 40);
    for (unsigned item = 0; item < items; ++item) {
        const unsigned kind = static_cast<unsigned>(rng() % 10);
        if (kind < 5) {
            const unsigned rows = 1 + static_cast<unsigned>(rng() % 6);
            for (unsigned r = 0; r < rows; ++r) {
                text += chance(20) ? "\t" : std::string(rng() % 4, ' ');
                text += '#';
                for (unsigned c = static_cast<unsigned>(rng() % 12); c > 0; --c)
                    text += pick(cells);
                text += pick(ends);
            }
        } else if (kind < 7) {
            text += std::string(pick(keyLines)) + std::to_string(item) + pick(ends);
        } else if (kind < 9 || !longLines || !chance(30)) {
            text += pick(otherLines);
            text += pick(ends);
        } else if (chance(50)) {
            text += "# " + std::string(collection::MAX_ROW_LENGTH, ' ') + "#" + pick(ends);
        } else {
            text += std::string(collection::LineReader::MAX_LINE_LENGTH + 5, '#') + pick(ends);
        }
    }
    if (!text.empty() && chance(30)) text.pop_back();
    return text;
}

}  // namespace krovane::pipeline
