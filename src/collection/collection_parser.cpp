#include "collection/collection_parser.h"

#include "collection/grid_builder.h"
#include "collection/line_reader.h"
#include "collection/text.h"

namespace krovane {

namespace {

bool isLevelLine(const std::string& line) {
    std::size_t firstWall = line.find('#');
    return firstWall != std::string::npos && firstWall == line.find_first_not_of(' ');
}

// Applies a "KEY: value" line to the collection header or to a level.
template <typename Target>
void applyKeyLine(Target& target, const std::string& line, std::size_t colon) {
    std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    toUpperAscii(key);
    trimRight(key);
    trimLeft(key);
    trimRight(value);
    trimLeft(value);
    if (key == "MOUSE") {
        toUpperAscii(value);
        if (value == "OFF") target.mouse = false;
        if (value == "ON") target.mouse = true;
    } else if (key == "AUTHOR") {
        target.author = std::move(value);
    } else if (key == "TITLE") {
        target.title = std::move(value);
    }
}

}  // namespace

void Collection::readCollection(const std::string& path) {
    LineReader reader;
    if (!reader.open(path)) return;

    std::int64_t lineNumber = 0;
    std::int64_t openFirstLine = 0;  // 0 while no level is open
    std::int64_t levelsBuilt = 0;
    bool openTooLarge = false;
    Level* current = nullptr;
    // Row texts of the open level; the strings are reused from level to
    // level so that their buffers are not allocated again.
    std::vector<std::string> rows;
    std::size_t rowCount = 0;
    std::string line;

    auto closeLevel = [&](std::int64_t lastLine) {
        std::int64_t number = levelsBuilt + 1;
        std::unique_ptr<Level> level;
        if (openTooLarge) {
            level = std::make_unique<Level>();
            level->levelNumber = number;
            level->tooLarge = true;
        } else {
            level = buildGrid(std::span(rows.data(), rowCount), number);
        }
        if (level) {
            level->firstLine = openFirstLine;
            level->lastLine = lastLine;
            level->mouse = mouse;
            level->author = author;
            current = level.get();
            levels.resize(static_cast<std::size_t>(number) + 1);
            levels[static_cast<std::size_t>(number)] = std::move(level);
            levelsBuilt = number;
        }
        openFirstLine = 0;
        openTooLarge = false;
        rowCount = 0;
    };

    while (!reader.atEnd()) {
        reader.readLine(line);
        ++lineNumber;
        if (isLevelLine(line)) {
            if (openFirstLine == 0) openFirstLine = lineNumber;
            if (openTooLarge) continue;
            trimRight(line);
            if (reader.lineWasCut() || line.size() > MAX_ROW_LENGTH ||
                rowCount >= static_cast<std::size_t>(MAX_GRID_SIDE)) {
                // Keep counting its lines, but hold no more of its text.
                openTooLarge = true;
                rows.clear();
                rows.shrink_to_fit();
                rowCount = 0;
                continue;
            }
            if (rowCount == rows.size()) rows.emplace_back();
            rows[rowCount++].assign(line);
            continue;
        }
        if (openFirstLine != 0) closeLevel(lineNumber - 1);
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (current != nullptr) {
            applyKeyLine(*current, line, colon);
        } else {
            applyKeyLine(*this, line, colon);
        }
    }
    if (openFirstLine != 0) closeLevel(lineNumber);
}

}  // namespace krovane
