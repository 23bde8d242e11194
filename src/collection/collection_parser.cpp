#include "collection/collection_parser.h"

#include <bit>

#include "collection/grid_builder.h"
#include "collection/line_reader.h"
#include "support/memory.h"
#include "support/simd.h"
#include "support/text.h"

namespace krovane::collection {

static_assert(LineReader::SCAN_SLACK >= LevelRows::PADDING,
              "rows seen in the read buffer are read past their end");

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

// Trailing spaces, then leading spaces and tabs, go from a part of a key
// line, as support::trimmedRight and support::trimmedLeft take them; done
// here in line, as the reader meets a key line after nearly every level.
std::string_view keyPart(std::string_view part) {
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    return part;
}

// Applies a "KEY: value" line to the collection header or to a level. The
// key's length picks the one name it may be.
template <typename Target>
void applyKeyLine(Target& target, std::string_view line, std::size_t colon) {
    const std::string_view key = keyPart(line.substr(0, colon));
    if (key.size() != 5 && key.size() != 6) return;
    const std::string_view value = keyPart(line.substr(colon + 1));
    if (support::equalsUpperAscii(key, "TITLE")) {
        target.title.assign(value);
    } else if (support::equalsUpperAscii(key, "MOUSE")) {
        if (support::equalsUpperAscii(value, "OFF")) target.mouse = false;
        if (support::equalsUpperAscii(value, "ON")) target.mouse = true;
    } else if (support::equalsUpperAscii(key, "AUTHOR")) {
        target.author.assign(value);
    }
}

// The first ':' of a line that is no row: such lines are short, and a
// loop in line costs less than a call for them.
std::size_t findColon(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ':') return i;
    }
    return std::string_view::npos;
}

}  // namespace

void applyKeyLines(Level& level, std::string_view lines) {
    while (!lines.empty()) {
        const std::size_t lineEnd = lines.find('\n');
        const std::string_view line = lines.substr(0, lineEnd);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) applyKeyLine(level, line, colon);
        lines.remove_prefix(lineEnd == std::string_view::npos ? lines.size() : lineEnd + 1);
    }
}

bool CollectionReader::open(const std::string& path) {
    restart(UINT64_MAX);
    return reader_.open(path);
}

LevelDefaults CollectionReader::startFirstPiece(const platform::RegularFile& file,
                                                std::uint64_t end) {
    restart(UINT64_MAX);
    reader_.startAt(file, 0, end);
    if (end >= file.length()) return {};
    // The key lines before the first level are final once it is built, and
    // usually lie within the first buffer, which is then read only once.
    while (levelsBuilt_ == 0 && takeLine()) {
    }
    LevelDefaults defaults{mouse, author};
    restart(end);
    reader_.rewindTo(0);
    return defaults;
}

bool CollectionReader::startLaterPiece(const platform::RegularFile& file, std::uint64_t begin,
                                       std::uint64_t end, const LevelDefaults& defaults) {
    restart(end);
    laterPiece_ = true;
    mouse = defaults.mouse;
    author = defaults.author;
    // The byte before `begin` tells whether a line starts there.
    reader_.startAt(file, begin - 1, end);
    ended_ = true;
    if (!reader_.skipRestOfLine(end)) return false;
    std::uint64_t rowStart = NO_ROW;
    while (!reader_.atEnd()) {
        const std::uint64_t start = reader_.position();
        const bool row = levelRowWall(reader_.nextLine()) != SIZE_MAX;
        if (!row && rowStart != NO_ROW) {
            reader_.rewindTo(start);
            ended_ = false;
            // The title lines stand as after any level's rows.
            titles_.levelStarts();
            return true;
        }
        // Any row from here on starts at or after `end`.
        if (start >= end) return false;
        rowStart = row ? start : NO_ROW;
    }
    return false;
}

std::unique_ptr<Level> CollectionReader::fetchLevel(const platform::RegularFile& file,
                                                    std::uint64_t from, std::uint64_t until,
                                                    const LevelDefaults& defaults) {
    restart(UINT64_MAX);
    if (from > 0) {
        // As a later piece: the key lines before the level's rows are the
        // level before's, and the title lines stand as after its rows.
        laterPiece_ = true;
        mouse = defaults.mouse;
        author = defaults.author;
        titles_.levelStarts();
    }
    reader_.startAt(file, from, until);
    while (reader_.position() < until && takeLine()) {
    }
    finish();
    std::unique_ptr<Level> level;
    for (std::unique_ptr<Level>& read : ready_) {
        if (!level) {
            level = std::move(read);
        } else {
            spares.push_back(std::move(read));
        }
    }
    ready_.clear();
    return level;
}

void CollectionReader::restart(std::uint64_t end) {
    end_ = end;
    ended_ = false;
    rowStart_ = NO_ROW;
    openFirstByte_ = 0;
    rowsEnd_ = 0;
    titles_ = TitleLineTracker();
    openTitleLine_.clear();
    laterPiece_ = false;
    endedInsideLevel_ = false;
    keyLinesBefore_.clear();
    lineNumber_ = 0;
    openFirstLine_ = 0;
    levelsBuilt_ = 0;
    openTooLarge_ = false;
    if (latest_) spares.push_back(std::move(latest_));
    for (std::unique_ptr<Level>& level : ready_) spares.push_back(std::move(level));
    ready_.clear();
    rows_.clear();
    mouse = true;
    author.clear();
    title.clear();
}

std::unique_ptr<Level> CollectionReader::takeSpare() {
    if (spares.empty()) return nullptr;
    std::unique_ptr<Level> spare = std::move(spares.back());
    spares.pop_back();
    return spare;
}

void CollectionReader::closeLevel(std::int64_t lastLine) {
    const std::int64_t number = levelsBuilt_ + 1;
    std::unique_ptr<Level> spare = takeSpare();
    std::unique_ptr<Level> level;
    if (openTooLarge_) {
        level = reuseLevel(std::move(spare));
        level->levelNumber = number;
        level->tooLarge = true;
    } else {
        level = buildGrid(rows_, number, std::move(spare));
    }
    if (level) {
        level->firstByte = openFirstByte_;
        level->rowsEnd = rowsEnd_;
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

namespace {

// Without trailing spaces (byte 32 only), as support::trimmedRight gives
// it; rows have none or a few, so a look at the last byte settles most.
std::string_view withoutTrailingSpaces(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return line;
}

}  // namespace

bool CollectionReader::takeLine() {
    if (ended_ || reader_.atEnd()) return false;
    // Seen in the read buffer: the open level's rows are pointed at there
    // until the buffer is read into again, and copied only then.
    const std::uint64_t start = reader_.position();
    std::string_view line;
    std::size_t first = 0;
    const bool inPlace = reader_.nextLineInPlace(line, first);
    std::size_t wall = SIZE_MAX;
    if (inPlace) {
        // The scan that found the line's end found its first byte other
        // than a space too.
        if (first < line.size() && line[first] == '#') wall = first;
    } else {
        rows_.keepText();
        line = reader_.nextLine();
        wall = levelRowWall(line);
    }
    if (wall == SIZE_MAX && rowStart_ != NO_ROW && rowStart_ >= end_) {
        // The next piece starts with this line.
        ended_ = true;
        return false;
    }
    ++lineNumber_;
    if (wall != SIZE_MAX) {
        rowStart_ = start;
        addRow(line, wall, inPlace);
        rowsEnd_ = reader_.position();
    } else {
        rowStart_ = NO_ROW;
        takeOtherLine(line);
    }
    return true;
}

void CollectionReader::addRow(std::string_view line, std::size_t wall, bool inPlace) {
    if (openFirstLine_ == 0) {
        openFirstLine_ = lineNumber_;
        openFirstByte_ = rowStart_;
        openTitleLine_.assign(titles_.levelStarts());
        // The spare level this one will be built into was last touched
        // long ago, most often by another thread: fetched while its rows
        // are read.
        if (!spares.empty()) support::prefetchForWriting(spares.back().get());
    }
    if (openTooLarge_) return;
    line = withoutTrailingSpaces(line);
    if (reader_.lineWasCut() || line.size() > MAX_ROW_LENGTH ||
        rows_.rowCount() >= static_cast<std::size_t>(MAX_GRID_SIDE)) {
        // Keep counting its lines, but hold no more of its text.
        openTooLarge_ = true;
        rows_.release();
        return;
    }
    if (inPlace) {
        rows_.addInPlace(line, wall);
    } else {
        rows_.add(line, wall);
    }
}

void CollectionReader::takeOtherLine(std::string_view line) {
    if (openFirstLine_ != 0) closeLevel(lineNumber_ - 1);
    titles_.otherLine(line);
    const std::size_t colon = findColon(line);
    if (colon == std::string_view::npos) return;
    if (latest_) {
        applyKeyLine(*latest_, line, colon);
    } else if (laterPiece_) {
        keyLinesBefore_.append(line);
        keyLinesBefore_.push_back('\n');
    } else if (levelsBuilt_ == 0) {
        applyKeyLine(*this, line, colon);
    }
}

void CollectionReader::finish() {
    if (openFirstLine_ != 0) {
        const std::int64_t built = levelsBuilt_;
        closeLevel(lineNumber_);
        endedInsideLevel_ = !ended_ && levelsBuilt_ > built;
    }
    if (latest_) ready_.push_back(std::move(latest_));
}

std::size_t CollectionReader::handOut(std::vector<std::unique_ptr<Level>>& out) {
    if (ready_.empty()) return 0;
    for (std::unique_ptr<Level>& level : ready_) out.push_back(std::move(level));
    const std::size_t handed = ready_.size();
    ready_.clear();
    return handed;
}

std::size_t CollectionReader::readLevels(std::vector<std::unique_ptr<Level>>& out,
                                         std::size_t maxLevels) {
    std::size_t handed = 0;
    while (handed < maxLevels && takeLine()) {
        if (!ready_.empty()) handed += handOut(out);
    }
    if (handed < maxLevels) {
        finish();
        handed += handOut(out);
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
