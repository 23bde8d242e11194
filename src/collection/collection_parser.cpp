#include "collection/collection_parser.h"

#include "collection/grid_builder.h"
#include "collection/line_reader.h"
#include "collection/text.h"

namespace krovane {

namespace {

// A level row: its first character other than a space is a wall.
bool isLevelLine(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == '#';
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

bool CollectionReader::open(const std::string& path) {
    return reader_.open(path);
}

void CollectionReader::closeLevel(std::int64_t lastLine) {
    const std::int64_t number = levelsBuilt_ + 1;
    std::unique_ptr<Level> spare;
    if (!spares.empty()) {
        spare = std::move(spares.back());
        spares.pop_back();
    }
    std::unique_ptr<Level> level;
    if (openTooLarge_) {
        level = reuseLevel(std::move(spare));
        level->levelNumber = number;
        level->tooLarge = true;
    } else {
        level = buildGrid(std::span(rows_.data(), rowCount_), number, std::move(spare));
    }
    if (level) {
        level->firstLine = openFirstLine_;
        level->lastLine = lastLine;
        level->mouse = mouse;
        level->author = author;
        if (latest_) ready_.push_back(std::move(latest_));
        latest_ = std::move(level);
        levelsBuilt_ = number;
    }
    openFirstLine_ = 0;
    openTooLarge_ = false;
    rowCount_ = 0;
}

std::size_t CollectionReader::readLevels(std::vector<std::unique_ptr<Level>>& out,
                                         std::size_t maxLevels) {
    std::size_t handed = 0;
    auto handOut = [&] {
        for (auto& level : ready_) out.push_back(std::move(level));
        handed += ready_.size();
        ready_.clear();
    };
    while (handed < maxLevels && !reader_.atEnd()) {
        reader_.readLine(line_);
        ++lineNumber_;
        if (isLevelLine(line_)) {
            if (openFirstLine_ == 0) openFirstLine_ = lineNumber_;
            if (openTooLarge_) continue;
            trimRight(line_);
            if (reader_.lineWasCut() || line_.size() > MAX_ROW_LENGTH ||
                rowCount_ >= static_cast<std::size_t>(MAX_GRID_SIDE)) {
                // Keep counting its lines, but hold no more of its text.
                openTooLarge_ = true;
                rows_.clear();
                rows_.shrink_to_fit();
                rowCount_ = 0;
                continue;
            }
            if (rowCount_ == rows_.size()) rows_.emplace_back();
            // The row takes the line's text, and the line the buffer of a
            // row no longer needed: nothing is copied.
            rows_[rowCount_++].swap(line_);
            continue;
        }
        if (openFirstLine_ != 0) {
            closeLevel(lineNumber_ - 1);
            handOut();
        }
        const std::size_t colon = line_.find(':');
        if (colon == std::string::npos) continue;
        if (latest_) {
            applyKeyLine(*latest_, line_, colon);
        } else if (levelsBuilt_ == 0) {
            applyKeyLine(*this, line_, colon);
        }
    }
    if (handed < maxLevels && reader_.atEnd()) {
        if (openFirstLine_ != 0) closeLevel(lineNumber_);
        if (latest_) ready_.push_back(std::move(latest_));
        handOut();
    }
    return handed;
}

void Collection::readCollection(const std::string& path) {
    CollectionReader reader;
    if (!reader.open(path)) return;
    std::vector<std::unique_ptr<Level>> batch;
    while (reader.readLevels(batch, 1024) > 0) {
        for (auto& level : batch) {
            const auto number = static_cast<std::size_t>(level->levelNumber);
            levels.resize(number + 1);
            levels[number] = std::move(level);
        }
        batch.clear();
    }
    mouse = reader.mouse;
    author = std::move(reader.author);
    title = std::move(reader.title);
}

}  // namespace krovane
