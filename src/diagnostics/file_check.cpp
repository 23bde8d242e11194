/*
 * Reads a collection file line by line, gathers its level rows into levels and sends the levels
 * and their warnings to a sink. A level is open while its rows arrive, is closed at the next line
 * that is no row or at the end of the file, and is then held until the next level closes or the
 * file ends, so that later key lines and row-like lines can still add to it. Runs of row-like
 * lines are tracked beside this and go to the held or the open level, depending on what surrounds
 * them. A FileCheck can be run again, since the state of one file is reset before the next.
 */
#include "diagnostics/file_check.h"

#include "collection/collection_parser.h"
#include "collection/title_line.h"
#include "diagnostics/wording.h"
#include "support/text.h"

namespace krovane::diagnostics {

namespace {

std::string_view trimmed(std::string_view text) {
    return support::trimmedLeft(support::trimmedRight(text));
}

// Whether a Game key names a hexagonal game: "Hexoban", "Hex Sokoban"...
bool namesHexagonalGame(std::string_view value) {
    // Comparing i + 3 with the size keeps values shorter than three characters out of the loop,
    // where size() - 3 would wrap around. In "Big Hex" the match comes at i = 4, the last position
    // tried.
    for (std::size_t i = 0; i + 3 <= value.size(); ++i) {
        if (support::equalsUpperAscii(value.substr(i, 3), "HEX")) return true;
    }
    return false;
}

}  // namespace

bool FileCheck::run(const std::string& path, std::string_view name, Sink& sink,
                    CheckOptions options) {
    collection::LineReader reader;
    if (!reader.open(path)) return false;
    // The state is reset and the sink taken only once the file is open, so a failed open reports
    // nothing.
    start(name, sink, options);
    readLines(reader);
    finish();
    return true;
}

void FileCheck::start(std::string_view name, Sink& sink, CheckOptions options) {
    name_.assign(name);
    sink_ = &sink;
    options_ = options;
    lineNumber_ = 0;
    levelsBuilt_ = 0;
    rowLikeLines_ = 0;
    firstRowLikeLine_ = 0;
    openFirstLine_ = 0;
    openTooLarge_ = false;
    openWarnings_.clear();
    rows_.clear();
    tabs_.clear();
    held_ = false;
    // release() empties this list only when it hands a level over, and closeLevel() swaps it with
    // openWarnings_, so both must start empty.
    heldLevel_.warnings.clear();
    run_ = RowLikeRun();
    titles_ = collection::TitleLineTracker();
}

void FileCheck::readLines(collection::LineReader& reader) {
    while (!reader.atEnd()) {
        const std::string_view line = reader.nextLine();
        ++lineNumber_;
        const std::size_t wall = collection::levelRowWall(line);
        if (wall != SIZE_MAX) {
            levelRow(line, wall, reader);
            continue;
        }
        // The level closes before the line is looked at, because otherLine() needs it as the held
        // level: a key line belongs to it, and a row-like line compares its number with the
        // level's last line. The current line is already counted, so the level ended one line
        // earlier.
        if (openFirstLine_ != 0) closeLevel(lineNumber_ - 1);
        otherLine(line);
    }
}

void FileCheck::levelRow(std::string_view line, std::size_t wall,
                         const collection::LineReader& reader) {
    if (openFirstLine_ == 0) {
        openFirstLine_ = lineNumber_;
        openLevel();
    }
    // Without level checks no row is kept and no limit is tested; the level still opens, closes
    // and takes its number.
    if (openTooLarge_ || !options_.checkLevels) return;
    // Trailing spaces go first, so they count neither towards the row length limit nor as a place
    // where a tab matters.
    line = support::trimmedRight(line);
    // The collection reader's limits: such a level is numbered, not built.
    if (reader.lineWasCut() || line.size() > collection::MAX_ROW_LENGTH ||
        rows_.rowCount() >= static_cast<std::size_t>(collection::MAX_GRID_SIDE)) {
        openTooLarge_ = true;
        // The rows kept so far are of no more use: closeLevel() skips the grid of a level that is
        // too large, and later rows return early above.
        rows_.release();
        tabs_.clear();
        return;
    }
    // Recorded before the row is added, while rowCount() is still the index this row will get.
    if (reader.firstTabColumn() < line.size()) {
        tabs_.push_back(RowTab{rows_.rowCount(), reader.firstTabColumn()});
    }
    rows_.add(line, wall);
}

void FileCheck::openLevel() {
    // Copied, because the tracker's view lasts only until its next call.
    openTitleLine_.assign(titles_.levelStarts());
    openWarnings_.clear();
    // A run still open ended on the line before this one.
    if (run_.firstLine == 0) return;
    if (run_.afterLevel && held_) {
        heldLevel_.warnings.push_back(warning(Kind::RowOutsideLevel, heldLevel_.number,
                                              run_.firstLine, run_.lastLine,
                                              runMessage(Place::BetweenLevels)));
    } else {
        // The new level has no number yet, so 0 stands in until closeLevel() fills it in.
        openWarnings_.push_back(warning(Kind::RowOutsideLevel, 0, run_.firstLine, run_.lastLine,
                                        runMessage(Place::BeforeLevel)));
    }
    run_ = RowLikeRun();
}

void FileCheck::closeLevel(std::int64_t lastLine) {
    // Only provisional: levelsBuilt_ takes it over further down, once the level is known to count.
    const std::int64_t number = levelsBuilt_ + 1;
    if (options_.checkLevels && !openTooLarge_) {
        std::unique_ptr<collection::Level> level =
            collection::buildGrid(rows_, number, std::move(spare_));
        // As in the collection reader, a level that cannot be built takes
        // no number (rows that each hold a wall always can be).
        if (level && !level->tooLarge) {
            checks_.check(LevelText{rows_, openFirstLine_, tabs_}, *level, name_, openWarnings_);
        }
        const bool built = level != nullptr;
        // The grid is kept to be passed to the next buildGrid() call. After a failed build this
        // leaves spare_ null.
        spare_ = std::move(level);
        if (!built) {
            // The level held before stays held, so key lines that follow still go to it.
            openFirstLine_ = 0;
            rows_.clear();
            tabs_.clear();
            return;
        }
    }
    // The previous level must reach the sink before heldLevel_ is overwritten; this also keeps the
    // reports in file order.
    release();
    heldLevel_.number = number;
    heldLevel_.firstLine = openFirstLine_;
    heldLevel_.lastLine = lastLine;
    heldLevel_.titleLine.swap(openTitleLine_);
    heldLevel_.titleKey.clear();
    // The held list is empty at this point, so the swap leaves openWarnings_ empty as well.
    heldLevel_.warnings.swap(openWarnings_);
    for (Warning& w : heldLevel_.warnings) w.level = number;
    held_ = true;
    levelsBuilt_ = number;
    openFirstLine_ = 0;
    openTooLarge_ = false;
    rows_.clear();
    tabs_.clear();
}

void FileCheck::otherLine(std::string_view line) {
    const bool rowLike = collection::drawnLikeRow(line);
    if (rowLike) {
        rowLikeLine(line);
    } else {
        // A blank or text line parts the run from any level that follows, so the run can no longer
        // be put down to that level.
        endRun();
    }
    titles_.otherLine(line);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) keyLine(line, colon);
}

void FileCheck::rowLikeLine(std::string_view line) {
    ++rowLikeLines_;
    if (firstRowLikeLine_ == 0) firstRowLikeLine_ = lineNumber_;
    if (run_.firstLine == 0) {
        run_.firstLine = lineNumber_;
        run_.afterLevel = held_ && heldLevel_.lastLine == lineNumber_ - 1;
    }
    run_.lastLine = lineNumber_;
    // drawnLikeRow() has accepted the line, so a character other than a space exists and is not
    // '#'.
    const char lead = line[line.find_first_not_of(' ')];
    if (run_.leadingChars.find(lead) == std::string::npos) run_.leadingChars += lead;
}

void FileCheck::endRun() {
    if (run_.firstLine == 0) return;
    // A run that touches no level gives no warning of its own, but its lines stay counted for the
    // message about a file without levels.
    if (run_.afterLevel && held_) {
        heldLevel_.warnings.push_back(warning(Kind::RowOutsideLevel, heldLevel_.number,
                                              run_.firstLine, run_.lastLine,
                                              runMessage(Place::AfterLevel)));
    }
    run_ = RowLikeRun();
}

std::string FileCheck::runMessage(Place place) const {
    const bool one = run_.firstLine == run_.lastLine;
    std::string m = capitalised(describeRange(run_.firstLine, run_.lastLine));
    if (place == Place::BeforeLevel) m += ", just before the level,";
    if (place == Place::AfterLevel) m += ", just after the level,";
    if (place == Place::BetweenLevels) m += ", between the level and the next,";
    m += one ? " is drawn like a level row but starts with "
             : " are drawn like level rows but start with ";
    m += describeChars(run_.leadingChars) + ", not '#', so ";
    m += one ? "it is no level row" : "they are no level rows";
    if (place == Place::BeforeLevel) {
        m += ": the level starts at line " + std::to_string(run_.lastLine + 1) + ".";
    } else if (place == Place::AfterLevel) {
        m += ": the level ends at line " + std::to_string(run_.firstLine - 1) + ".";
    } else {
        m += one ? " and cuts" : " and cut";
        m += " one level in two: level " + std::to_string(heldLevel_.number) + " ends at line " +
             std::to_string(run_.firstLine - 1) + ", and the rows from line " +
             std::to_string(run_.lastLine + 1) + " on are read as level " +
             std::to_string(levelsBuilt_ + 1) +
             ", which moves the number of every later level up by one.";
    }
    m += " A row's first character other than a space must be '#': draw what stands before its "
         "first wall as spaces, or wall it in.";
    return m;
}

void FileCheck::keyLine(std::string_view line, std::size_t colon) {
    const std::string_view key = trimmed(line.substr(0, colon));
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (support::equalsUpperAscii(key, "TITLE")) {
        // The last Title key wins, and one with an empty value clears it, so that the title line
        // is used again. Before the first level a Title is ignored.
        if (held_) heldLevel_.titleKey.assign(value);
        return;
    }
    if (!support::equalsUpperAscii(key, "GAME") || value.empty() || namesHexagonalGame(value)) {
        return;
    }
    const std::string marked = std::string("\"").append(key).append(": ").append(value) +
                               "\", a game not played on a hexagonal grid, yet krovane reads ";
    if (held_) {
        heldLevel_.warnings.push_back(
            warning(Kind::OtherGame, heldLevel_.number, lineNumber_, lineNumber_,
                    "The level is marked " + marked +
                        "it as a hexagonal level: move it to a collection of its own game."));
    } else if (levelsBuilt_ == 0) {
        // No level exists to carry the warning, so it goes to the sink at once, ahead of every
        // level report.
        sink_->warning(warning(Kind::OtherGame, 0, lineNumber_, lineNumber_,
                               "The file is marked " + marked +
                                   "its levels as hexagonal ones: keep them with collections of "
                                   "their own game, or, if they are hexagonal, mark the file "
                                   "\"Game: Hexoban\"."));
    }
}

void FileCheck::release() {
    if (!held_) return;
    LevelReport report;
    report.file = name_;
    report.level = heldLevel_.number;
    report.firstLine = heldLevel_.firstLine;
    report.lastLine = heldLevel_.lastLine;
    // A Title key takes precedence over a title line; with neither, the report's title is left as
    // constructed.
    if (!heldLevel_.titleKey.empty()) {
        report.title = heldLevel_.titleKey;
        report.titleSource = TitleSource::Key;
    } else if (!heldLevel_.titleLine.empty()) {
        report.title = heldLevel_.titleLine;
        report.titleSource = TitleSource::Line;
    }
    sink_->level(report);
    for (const Warning& w : heldLevel_.warnings) sink_->warning(w);
    heldLevel_.warnings.clear();
    held_ = false;
}

void FileCheck::finish() {
    // The order matters: a run at the end adds its warning to the held level before that is
    // released, and a level still open must close, which releases the one before it, before the
    // final release. Here the last line read is itself the last row, hence no minus one.
    endRun();
    if (openFirstLine_ != 0) closeLevel(lineNumber_);
    release();
    if (levelsBuilt_ > 0) return;
    std::string message =
        "No level found: a level is a run of lines whose first character other than a space is "
        "'#'.";
    if (rowLikeLines_ > 0) {
        if (rowLikeLines_ == 1) {
            message.append(" Line ").append(std::to_string(firstRowLikeLine_));
            message.append(" is drawn like a level row but starts with another character");
        } else {
            message.append(" ").append(std::to_string(rowLikeLines_));
            message.append(
                " lines are drawn like level rows but start with another character, "
                "the first on line ");
            message.append(std::to_string(firstRowLikeLine_));
        }
        message += ": start each row with its wall.";
    }
    sink_->warning(
        warning(Kind::NoLevels, 0, lineNumber_ > 0 ? 1 : 0, lineNumber_, std::move(message)));
}

Warning FileCheck::warning(Kind kind, std::int64_t level, std::int64_t firstLine,
                           std::int64_t lastLine, std::string message) const {
    return Warning{kind, name_, level, firstLine, lastLine, std::move(message)};
}

}  // namespace krovane::diagnostics
