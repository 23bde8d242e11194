// A collection file read into numbered levels: slot 0 is always empty, slot n
// holds level n. Key lines before the first level describe the collection,
// key lines after a level describe that level. Each level also keeps its
// title line (title_line.h), which only krovane-inspect shows.
// CollectionReader reads the same levels a batch at a time, so that a huge
// file need not be held whole.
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
#include "platform/regular_file.h"

namespace krovane::collection {

// Rows longer than this (after trailing spaces go), or more rows than
// MAX_GRID_SIDE, make a level too large to build.
inline constexpr std::size_t MAX_ROW_LENGTH = 16384;

// A level row: its first character other than a space is a wall. Returns
// where that wall is, or SIZE_MAX for other lines.
std::size_t levelRowWall(std::string_view line);

// What a file's key lines before its first level give each of its levels.
struct LevelDefaults {
    bool mouse = true;
    std::string author;
};

// Applies key lines, as a piece of a file kept them (one a line, each
// ended by '\n'), to the level they follow.
void applyKeyLines(Level& level, std::string_view lines);

// Reads a collection file level by level. A level is handed out once it is
// final: when the next level has been built (key lines after a level still
// belong to it) or the file has ended.
//
// Reading costs little per line, as most of a file is level rows: a line
// seen in the read buffer is scanned once, for its end and its first byte
// other than a space, which tells a row; a row is measured as it comes and
// pointed at where it lies, and copied (with the open level's other rows,
// in one piece) only when the buffer must be read into again before the
// level closes; the grid is then built from the rows sixteen cells a step
// (grid_builder.h). Other lines are looked at only for a title line and a
// ':'.
//
// A file may also be read in pieces, on several threads at once, each
// piece read as a file of its own and the pieces joined in order. A piece
// is cut only where a level's rows end, at a line that is no level row
// right after one that is, so that no level spans two pieces and the title
// lines stand as after any level's rows. Such a cut belongs to the piece in
// whose bytes the last row before it starts: piece k of a file cut every S
// bytes starts at the first cut whose row starts in [kS, (k+1)S) (the first
// piece at 0), and ends where the next one starts, before the first cut
// whose row starts at or after (k+1)S, or at the end of the file. A piece
// finds its start by itself, looking at its own bytes (and the line past
// them), and a piece without such a row has no lines at all: the piece
// before it reads on to where the next one starts. Line and level numbers
// count from 1 in each piece; its key lines before its first level belong
// to the last level of the pieces before it, and are kept for it
// (keyLinesBefore).
class CollectionReader {
  public:
    // False for a file that cannot be opened, which then has no levels.
    bool open(const std::string& path);

    // The first piece of `file`, open elsewhere and kept open while it is
    // read, ending at the first cut whose row starts at or after `end`.
    // When that is before the end of the file, reads ahead first to
    // the file's first level, where its key lines before it are final, and
    // returns what they give each level, for the later pieces.
    LevelDefaults startFirstPiece(const platform::RegularFile& file, std::uint64_t end);

    // A later piece, in [begin, end) as above, whose levels take `defaults`;
    // false, with no lines read, when no cut's row starts there.
    bool startLaterPiece(const platform::RegularFile& file, std::uint64_t begin, std::uint64_t end,
                         const LevelDefaults& defaults);

    // The one level whose rows start in [from, until) of `file`, open
    // elsewhere, read again by itself: `from` is where the line after the
    // rows of the level before it starts (0 for a file's first level), and
    // `until` where the next level's rows start (or the end of the file),
    // so that its title line and key lines are read as in the whole file;
    // it takes `defaults` as a later piece's levels do. Its line and level
    // numbers count from 1 at `from`. Null when no level starts there (the
    // file changed).
    std::unique_ptr<Level> fetchLevel(const platform::RegularFile& file, std::uint64_t from,
                                      std::uint64_t until, const LevelDefaults& defaults);

    // Appends up to `maxLevels` further levels, numbered from 1 in file
    // order; returns how many. Fewer than asked only at the end of the file
    // or piece.
    std::size_t readLevels(std::vector<std::unique_ptr<Level>>& out, std::size_t maxLevels);

    // Once every level is out: the lines read, the key lines a later piece
    // met before its first level, and whether the file ended on a row of
    // its last level (whose rows nothing after them closed).
    std::int64_t linesRead() const { return lineNumber_; }
    const std::string& keyLinesBefore() const { return keyLinesBefore_; }
    bool endedInsideLevel() const { return endedInsideLevel_; }

    // Levels no longer needed, which the reader fills again before it makes
    // new ones; it takes them from the back.
    std::vector<std::unique_ptr<Level>> spares;
    // The next spare level, or none when there is none left.
    std::unique_ptr<Level> takeSpare();

    // The collection's own key lines, complete once the first level is out.
    bool mouse = true;
    std::string author;
    std::string title;

  private:
    // Ready for a file or piece, the buffers kept.
    void restart(std::uint64_t end);
    // Reads and takes the next line of the file or piece; false at its end.
    bool takeLine();
    // A level row joins the open level, unless that grew too large; a row
    // seen in place in the read buffer is pointed at, not copied.
    void addRow(std::string_view line, std::size_t wall, bool inPlace);
    // Any other line closes the open level; a key line goes to the level
    // before it, to the header, or (in a later piece) to keyLinesBefore_.
    void takeOtherLine(std::string_view line);
    // At the end of the file or piece: the open level is closed and the
    // last one handed out.
    void finish();
    void closeLevel(std::int64_t lastLine);
    // Moves the levels that are final to `out`; returns how many.
    std::size_t handOut(std::vector<std::unique_ptr<Level>>& out);

    // Stands for "the line before was no row".
    static constexpr std::uint64_t NO_ROW = UINT64_MAX;

    LineReader reader_;
    // A cut whose row starts from this offset on ends the piece; ended_
    // once one did.
    std::uint64_t end_ = UINT64_MAX;
    bool ended_ = false;
    // Where the line before started, when it was a row.
    std::uint64_t rowStart_ = NO_ROW;
    // Where the open level's first row started, and where the line after
    // the last row read starts.
    std::uint64_t openFirstByte_ = 0;
    std::uint64_t rowsEnd_ = 0;
    bool laterPiece_ = false;
    bool endedInsideLevel_ = false;
    std::string keyLinesBefore_;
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
