// A collection file read into numbered levels: slot 0 is always empty, slot n
// holds level n. Key lines before the first level describe the collection,
// key lines after a level describe that level. Each level also keeps its
// title line (title_line.h), which only krovane-inspect shows. CollectionReader reads the
// same levels a batch at a time, so that a huge file need not be held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collection/grid_builder.h"
#include "collection/level.h"
#include "collection/line_reader.h"
#include "collection/title_line.h"

namespace krovane::collection {

// Rows longer than this (after trailing spaces go), or more rows than
// MAX_GRID_SIDE, make a level too large to build.
inline constexpr std::size_t MAX_ROW_LENGTH = 16384;

// A level row: its first character other than a space is a wall. Returns
// where that wall is, or SIZE_MAX for other lines.
std::size_t levelRowWall(std::string_view line);

// Reads a collection file level by level. A level is handed out once it is
// final: when the next level has been built (key lines after a level still
// belong to it) or the file has ended.
class CollectionReader {
  public:
    // False for a file that cannot be opened, which then has no levels.
    bool open(const std::string& path);

    // Appends up to `maxLevels` further levels, numbered from 1 in file
    // order; returns how many. Fewer than asked only at the end of the file.
    std::size_t readLevels(std::vector<std::unique_ptr<Level>>& out, std::size_t maxLevels);

    // Levels no longer needed, which the reader fills again before it makes
    // new ones; it takes them from the back.
    std::vector<std::unique_ptr<Level>> spares;

    // The collection's own key lines, complete once the first level is out.
    bool mouse = true;
    std::string author;
    std::string title;

  private:
    void closeLevel(std::int64_t lastLine);

    LineReader reader_;
    std::int64_t lineNumber_ = 0;
    std::int64_t openFirstLine_ = 0;  // 0 while no level is open
    std::int64_t levelsBuilt_ = 0;
    bool openTooLarge_ = false;
    // The last level built, held back while key lines may still follow it.
    std::unique_ptr<Level> latest_;
    // Levels built but not handed out yet (at most the one before latest_).
    std::vector<std::unique_ptr<Level>> ready_;
    // The open level's rows; reused from level to level.
    LevelRows rows_;
    // The open level's title line, handed to the level as it is built.
    TitleLineTracker titles_;
    std::string openTitleLine_;
};

class Collection {
  public:
    Collection() = default;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    virtual ~Collection() = default;

    // Reads the file at `path`; a file that cannot be opened leaves the
    // collection empty.
    void readCollection(const std::string& path);

    std::int64_t levelCount() const {
        return levels.empty() ? 0 : static_cast<std::int64_t>(levels.size()) - 1;
    }
    Level* level(std::int64_t slot) const { return levels[static_cast<std::size_t>(slot)].get(); }

    bool mouse = true;
    std::string author;
    std::string title;
    std::vector<std::unique_ptr<Level>> levels;
};

}  // namespace krovane::collection
