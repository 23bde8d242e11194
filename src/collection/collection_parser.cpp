#include "collection/collection_parser.h"

#include <bit>

#include "collection/grid_builder.h"
#include "collection/line_reader.h"
#include "support/simd.h"
#include "support/text.h"

namespace krovane::collection {

// Rows are indented by up to a few dozen spaces, skipped sixteen at a time.
std::size_t levelRowWall(std::string_view line) {
    std::size_t first = 0;
#if KROVANE_SSE2
    const __m128i space = _mm_set1_epi8(' ');
    for (; first + 16 <= line.size(); first += 16) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + first));
        const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space)));
        if (spaces != 0xFFFFu) {
            first += static_cast<std::size_t>(std::countr_one(spaces));
            return line[first] == '#' ? first : SIZE_MAX;
        }
    }
#endif
    while (first < line.size() && line[first] == ' ') ++first;
    return first < line.size() && line[first] == '#' ? first : SIZE_MAX;
}

namespace {

// Applies a "KEY: value" line to the collection header or to a level.
template <typename Target>
void applyKeyLine(Target& target, std::string_view line, std::size_t colon) {
    // Trailing spaces, then leading spaces and tabs, go from either part.
    const std::string_view key = support::trimmedLeft(support::trimmedRight(line.substr(0, colon)));
    const std::string_view value =
        support::trimmedLeft(support::trimmedRight(line.substr(colon + 1)));
    if (support::equalsUpperAscii(key, "MOUSE")) {
        if (support::equalsUpperAscii(value, "OFF")) target.mouse = false;
        if (support::equalsUpperAscii(value, "ON")) target.mouse = true;
    } else if (support::equalsUpperAscii(key, "AUTHOR")) {
        target.author.assign(value);
    } else if (support::equalsUpperAscii(key, "TITLE")) {
        target.title.assign(value);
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
        level = buildGrid(rows_, number, std::move(spare));
    }
    if (level) {
        level->firstLine = openFirstLine_;
        level->lastLine = lastLine;
        level->mouse = mouse;
        level->author = author;
        level->titleLine.swap(openTitleLine_);
        if (latest_) ready_.push_back(std::move(latest_));
        latest_ = std::move(level);
        levelsBuilt_ = number;
    }
    openFirstLine_ = 0;
    openTooLarge_ = false;
    rows_.clear();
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
        // Seen in the read buffer: a row is copied once, into the open
        // level's row text, and other lines not at all.
        std::string_view line = reader_.nextLine();
        ++lineNumber_;
        const std::size_t wall = levelRowWall(line);
        if (wall != SIZE_MAX) {
            if (openFirstLine_ == 0) {
                openFirstLine_ = lineNumber_;
                openTitleLine_.assign(titles_.levelStarts());
            }
            if (openTooLarge_) continue;
            line = support::trimmedRight(line);
            if (reader_.lineWasCut() || line.size() > MAX_ROW_LENGTH ||
                rows_.rowCount() >= static_cast<std::size_t>(MAX_GRID_SIDE)) {
                // Keep counting its lines, but hold no more of its text.
                openTooLarge_ = true;
                rows_.release();
                continue;
            }
            rows_.add(line, wall);
            continue;
        }
        if (openFirstLine_ != 0) {
            closeLevel(lineNumber_ - 1);
            handOut();
        }
        titles_.otherLine(line);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (latest_) {
            applyKeyLine(*latest_, line, colon);
        } else if (levelsBuilt_ == 0) {
            applyKeyLine(*this, line, colon);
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

}  // namespace krovane::collection
