// One pass over a collection file that reports each level as krovane reads
// it (number, lines, title) and the warnings that say where the file
// departs from the format. It reads the lines through the collection's
// LineReader and splits them as CollectionReader does: a level is a run of
// lines whose first character other than a space is '#'; every other line
// ends it; a level too large to build still takes its number; key lines
// before the first level belong to the file, later ones to the level before
// them. The grids come from the same grid builder, so the level numbers,
// lines and cells are krovane's own; the tests hold the two readers to it.
//
// Besides the level checks (level_checks.h), it finds from the lines alone:
// - rows outside their level: a run of lines right before or after a level
//   whose characters are all level characters, holding a wall, but whose
//   first character other than a space is not '#' (a box, goal, player, or
//   floor drawn as '-' or '_'). It is no level row, so the level ends
//   there; between two levels it cuts one level in two and moves the
//   numbers of all later levels.
// - a Game key naming a game that is not played on a hexagonal grid (its
//   value does not contain "hex", in any case), in the file's header or
//   after a level;
// - a file without levels.
//
// Memory: the open level's rows and grid, and the level before it, held
// back until its key lines (a Title among them) are read; never the text.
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
#include "diagnostics/level_checks.h"
#include "diagnostics/warning.h"

namespace krovane::diagnostics {

struct CheckOptions {
    // False to skip the level checks, which need each level's grid: the
    // levels and their titles then come at the cost of reading the lines,
    // with only the warnings that the lines give.
    bool checkLevels = true;
};

// Holds the scratch of the checks from file to file; one per thread.
class FileCheck {
  public:
    // Reads the file at `path`, naming it `name` in what it reports to
    // `sink`. False, with nothing reported, when the file cannot be opened.
    bool run(const std::string& path, std::string_view name, Sink& sink, CheckOptions options = {});

  private:
    // A level read, with the warnings found so far that belong to it.
    struct HeldLevel {
        std::int64_t number = 0;
        std::int64_t firstLine = 0;
        std::int64_t lastLine = 0;
        std::string titleLine;
        std::string titleKey;
        std::vector<Warning> warnings;
    };
    // Consecutive lines drawn like rows that are no level rows.
    struct RowLikeRun {
        std::int64_t firstLine = 0;  // 0 while there is none
        std::int64_t lastLine = 0;
        bool afterLevel = false;   // it starts right after a level's last row
        std::string leadingChars;  // the first character of each line, each once
    };

    // Everything of the file before reset for the next.
    void start(std::string_view name, Sink& sink, CheckOptions options);
    // Reads and sorts the lines until the end of the file.
    void readLines(collection::LineReader& reader);
    // A level row: opens a level if none is open, and keeps the row.
    void levelRow(std::string_view line, std::size_t wall, const collection::LineReader& reader);
    // A level's first row: its title line and the run of lines just before it.
    void openLevel();
    // The open level is complete: number it, check it, hold it back.
    void closeLevel(std::int64_t lastLine);
    // Any line that is no level row.
    void otherLine(std::string_view line);
    // A line drawn like a row that is no level row: it joins the run.
    void rowLikeLine(std::string_view line);
    // The run ends on a line that starts no level.
    void endRun();
    // Where a run stands against the levels around it.
    enum class Place : std::uint8_t { BeforeLevel, AfterLevel, BetweenLevels };
    // The message about the run, standing at `place`.
    std::string runMessage(Place place) const;
    // A key line: a Title for the level before it, a Game for it or the file.
    void keyLine(std::string_view line, std::size_t colon);
    // Hands the held level, then its warnings, to the sink.
    void release();
    // The end of the file: the last level, and a file without levels.
    void finish();
    // A warning about the level before this line, or the whole file.
    Warning warning(Kind kind, std::int64_t level, std::int64_t firstLine, std::int64_t lastLine,
                    std::string message) const;

    // The file.
    std::string name_;
    Sink* sink_ = nullptr;
    CheckOptions options_;
    std::int64_t lineNumber_ = 0;
    std::int64_t levelsBuilt_ = 0;
    std::int64_t rowLikeLines_ = 0;
    std::int64_t firstRowLikeLine_ = 0;

    // The open level: its first line (0 while none is open), whether it
    // became too large to build, its title line, and its rows.
    std::int64_t openFirstLine_ = 0;
    bool openTooLarge_ = false;
    std::string openTitleLine_;
    std::vector<Warning> openWarnings_;
    collection::LevelRows rows_;
    std::vector<RowTab> tabs_;

    // The last level closed, while key lines may still follow it.
    bool held_ = false;
    HeldLevel heldLevel_;
    RowLikeRun run_;
    collection::TitleLineTracker titles_;

    // Scratch, kept from file to file.
    LevelChecks checks_;
    std::unique_ptr<collection::Level> spare_;
};

}  // namespace krovane::diagnostics
