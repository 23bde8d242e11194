// A collection file read into numbered levels: slot 0 is always empty, slot n
// holds level n. Key lines before the first level describe the collection,
// key lines after a level describe that level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collection/level.h"

namespace krovane {

// Rows longer than this (after trailing spaces go), or more rows than
// MAX_GRID_SIDE, make a level too large to build.
inline constexpr std::size_t MAX_ROW_LENGTH = 16384;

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

}  // namespace krovane
