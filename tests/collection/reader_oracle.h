// The obvious reading of a collection file, which the collection reader is
// compared with: the bytes cut into lines one at a time, each line
// classified on its own, the levels' rows handed whole to the grid
// builder's row-by-row overload, and each level's title line found by
// looking back from its first row. Slow, and meant to be plainly right.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_parser.h"
#include "collection/line_reader.h"
#include "collection/title_line.h"
#include "support/text.h"

namespace krovane::collection::reader_oracle {

struct OracleLine {
    std::string text;
    bool cut = false;
};

// LF, CR LF and lone CR end a line; a tab runs to the next multiple of 8
// columns; a line keeps its first MAX_LINE_LENGTH characters.
inline std::vector<OracleLine> splitLines(const std::string& bytes) {
    std::vector<OracleLine> lines;
    OracleLine line;
    std::size_t column = 0;
    const auto put = [&](char c) {
        ++column;
        if (line.text.size() < LineReader::MAX_LINE_LENGTH) {
            line.text += c;
        } else {
            line.cut = true;
        }
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line = OracleLine();
            column = 0;
        } else if (c == '\t') {
            do put(' ');
            while (column % 8 != 0);
        } else {
            put(c);
        }
    }
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') {
        lines.push_back(std::move(line));
    }
    return lines;
}

inline bool isRow(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == '#';
}

inline bool isBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The last non-blank line before the level's first row, when it is neither
// a row, a key line nor drawn like a row, and a blank line or the start of
// the file stands before it.
inline std::string titleLineBefore(const std::vector<OracleLine>& lines, std::size_t first) {
    std::size_t k = first;
    while (k > 0 && isBlank(lines[k - 1].text)) --k;
    if (k == 0) return "";
    const std::string& line = lines[k - 1].text;
    if (isRow(line) || isKeyLine(line) || drawnLikeRow(line)) return "";
    if (k >= 2 && !isBlank(lines[k - 2].text)) return "";
    return std::string(titleLineText(line));
}

struct OracleHeader {
    bool mouse = true;
    std::string author;
    std::string title;
};

template <typename Target>
inline void applyKey(Target& target, const std::string& line) {
    const std::size_t colon = line.find(':');
    const auto trim = [](std::string_view s) {
        return support::trimmedLeft(support::trimmedRight(s));
    };
    const std::string_view key = trim(std::string_view(line).substr(0, colon));
    const std::string_view value = trim(std::string_view(line).substr(colon + 1));
    if (support::equalsUpperAscii(key, "MOUSE")) {
        if (support::equalsUpperAscii(value, "OFF")) target.mouse = false;
        if (support::equalsUpperAscii(value, "ON")) target.mouse = true;
    } else if (support::equalsUpperAscii(key, "AUTHOR")) {
        target.author = value;
    } else if (support::equalsUpperAscii(key, "TITLE")) {
        target.title = value;
    }
}

struct OracleFile {
    OracleHeader header;
    std::vector<std::unique_ptr<Level>> levels;
    std::int64_t lines = 0;
    bool endedInsideLevel = false;
};

// A run of rows [first, end): too large with a cut or overlong row or too
// many rows, otherwise built from the rows without their trailing spaces.
inline std::unique_ptr<Level> oracleLevel(const std::vector<OracleLine>& lines, std::size_t first,
                                          std::size_t end, std::int64_t number) {
    bool tooLarge = end - first > static_cast<std::size_t>(MAX_GRID_SIDE);
    std::vector<std::string> rows;
    for (std::size_t i = first; i < end; ++i) {
        rows.emplace_back(support::trimmedRight(lines[i].text));
        tooLarge = tooLarge || lines[i].cut || rows.back().size() > MAX_ROW_LENGTH;
    }
    if (tooLarge) {
        auto level = std::make_unique<Level>();
        level->levelNumber = number;
        level->tooLarge = true;
        return level;
    }
    return buildGrid(std::span<const std::string>(rows), number);
}

inline OracleFile readObviously(const std::string& bytes) {
    const std::vector<OracleLine> lines = splitLines(bytes);
    OracleFile file;
    file.lines = static_cast<std::int64_t>(lines.size());
    for (std::size_t i = 0; i < lines.size();) {
        const std::string& line = lines[i].text;
        if (!isRow(line)) {
            if (line.find(':') != std::string::npos) {
                if (file.levels.empty()) {
                    applyKey(file.header, line);
                } else {
                    applyKey(*file.levels.back(), line);
                }
            }
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < lines.size() && isRow(lines[end].text)) ++end;
        auto level = oracleLevel(lines, i, end, static_cast<std::int64_t>(file.levels.size()) + 1);
        if (level) {
            level->firstLine = static_cast<std::int64_t>(i) + 1;
            level->lastLine = static_cast<std::int64_t>(end);
            level->titleLine = titleLineBefore(lines, i);
            // The header's keys all stand before the first level.
            level->mouse = file.header.mouse;
            level->author = file.header.author;
            file.levels.push_back(std::move(level));
            file.endedInsideLevel = end == lines.size();
        }
        i = end;
    }
    return file;
}

}  // namespace krovane::collection::reader_oracle
