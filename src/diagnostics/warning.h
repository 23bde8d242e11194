// What the diagnostics report, one item at a time: each level as it was
// read (its number, lines and title), and each warning, saying where a file
// departs from the collection format and what its keeper should mend. How
// a file is read does not change: the warnings describe the reading that
// krovane makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krovane::diagnostics {

// The defects that real files carry.
enum class Kind : std::uint8_t {
    OffGrid,            // cells half a cell off the hexagonal grid
    RowOutsideLevel,    // a line drawn like a row beside a level, not led by '#'
    SeveralPlayers,     // more than one player mark
    BoxesGoalsUnequal,  // the player's area holds more boxes than goals, or fewer
    AreaAtEdge,         // the player's area is not closed by walls
    OtherGame,          // a Game key naming a game of another grid
    NoLevels,           // a file without any level
};

// Every kind, in the order above.
inline constexpr Kind ALL_KINDS[] = {
    Kind::OffGrid,    Kind::RowOutsideLevel, Kind::SeveralPlayers, Kind::BoxesGoalsUnequal,
    Kind::AreaAtEdge, Kind::OtherGame,       Kind::NoLevels};

// The stable lowercase name of a kind, as the JSON report writes it:
// "off-grid", "row-outside-level", "several-players",
// "boxes-goals-unequal", "area-at-edge", "other-game", "no-levels".
std::string_view kindName(Kind kind);

struct Warning {
    Kind kind = Kind::OffGrid;
    // The file as the caller named it.
    std::string_view file;
    // The level the warning belongs to; 0 for one about the whole file.
    std::int64_t level = 0;
    // The lines concerned, counted from 1; 0 to 0 for an empty file.
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    // For the keeper: what is wrong, where, and what to do about it.
    std::string message;
};

// Where a level's title comes from.
enum class TitleSource : std::uint8_t {
    None,  // the level has no title
    Key,   // its own Title key line (a key line after its rows)
    Line,  // its title line (see collection/title_line.h)
};

struct LevelReport {
    std::string_view file;
    // The number krovane gives the level, and its first and last row.
    std::int64_t level = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    // Its Title key when that is not empty, else its title line.
    std::string_view title;
    TitleSource titleSource = TitleSource::None;
};

// Where the reports go. Each level comes once it is final (the key lines
// after it read), followed by its own warnings; a warning about the whole
// file comes where it is found. What a call is handed is valid only during
// the call.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void level(const LevelReport& level) = 0;
    virtual void warning(const Warning& warning) = 0;
};

}  // namespace krovane::diagnostics
