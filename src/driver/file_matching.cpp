/*
 * Matches the levels of one collection file and builds its report. Each level first gets its
 * canonical form, its entry and, in the check phase, its matches in the reference index; it then
 * goes through the matcher in file order, which compares it with the levels added before it or,
 * outside the check phase, stores its entry for the reference index. An equal entry counts as a
 * match only once the player's position agrees too. The report grows in memory and moves to a
 * temporary file when it gets long, so its parts must be read back as head, spilled text, then
 * remaining text.
 */
#include "driver/file_matching.h"

#include "collection/collection_parser.h"
#include "driver/player_equivalence.h"
#include "driver/report.h"
#include "platform/path_syntax.h"

namespace krovane {

namespace {

using Number = long long;

// Per-level lookup: whether a line has been printed for the level yet, and
// the cells its player reaches, worked out for the first candidate that
// stands elsewhere.
struct LevelReport {
    LevelReport(std::string& text, const Level& level, const IndexEntry& entry, std::int64_t slot,
                CanonicalWorkspace& workspace, bool printed)
        : text(text), entry(entry), slot(slot), reach(level, entry, workspace), printed(printed) {}

    // The text and the entry are borrowed, so both must outlive this object; it is made afresh for
    // each lookup stage.
    std::string& text;
    const IndexEntry& entry;
    std::int64_t slot;
    PlayerReach reach;
    bool printed = false;
};

// The first match of a level prints its number and lines; later ones are padded with 25 blanks,
// the width of that prefix (10 + 2 + 5 + 2 + 5 + 1), so that the "=" signs line up while the
// numbers fit their fields.
void writeMatchLine(LevelReport& r, const IndexEntry& other) {
    if (!r.printed) {
        appendFormat(r.text, "%10lld (%5lld -%5lld)", static_cast<Number>(r.slot),
                     static_cast<Number>(r.entry.firstLine), static_cast<Number>(r.entry.lastLine));
    } else {
        appendFormat(r.text, "%25s", "");
    }
    appendFormat(r.text, " = %5lld (%5lld -%5lld) ", static_cast<Number>(other.levelNumber),
                 static_cast<Number>(other.firstLine), static_cast<Number>(other.lastLine));
    if (other.collectionName && !other.collectionName->empty()) {
        appendFormat(r.text, "from %s\n", other.collectionName->c_str());
    } else {
        r.text += "***\n";
    }
    r.printed = true;
}

// Equal entries may still differ in where the player stands. The same canonical cell settles it
// cheaply; otherwise the other player's cell must be within this player's reach.
bool confirmed(LevelReport& r, const IndexEntry& other) {
    return other.form.canonicalPlayerCell == r.entry.form.canonicalPlayerCell ||
           r.reach.reaches(other);
}

// Reports the confirmed matches among the reference entries equal to
// r.entry: the first only, or all of them with `allMatches`.
void searchIndex(const LevelIndex& index, LevelReport& r, bool allMatches) {
    std::uint32_t position = 0;
    const IndexEntry* other = index.findEntry(r.entry, &position);
    while (other != nullptr) {
        if (confirmed(r, *other)) {
            writeMatchLine(r, *other);
            if (!allMatches) return;
        }
        // Equal entries stand next to each other, so the walk goes forward until the first one
        // that differs or the end of the index.
        other = index.entryAt(++position);
        if (other != nullptr && compareEntries(*other, r.entry) != 0) return;
    }
}

// The file's own earlier levels give one match at most: the nearest.
void searchFileIndex(const FileIndex& index, LevelReport& r) {
    index.visitEqual(r.entry, [&r](const IndexEntry& other) {
        // False passes on to the next equal entry; true, once a line is written, ends the visit.
        if (!confirmed(r, other)) return false;
        writeMatchLine(r, other);
        return true;
    });
}

}  // namespace

void buildEntry(PreparedLevel& prepared) {
    Level& level = *prepared.level;
    if (level.canonicalForm) prepared.form = std::move(*level.canonicalForm);
    // Moving the form out leaves an emptied one behind, which the reset removes.
    level.canonicalForm.reset();
    IndexEntry& entry = prepared.entry.emplace();
    // Must follow the move above: the entry points into prepared.form, which has to stay in place
    // as long as the entry is used.
    entry.form = borrowForm(prepared.form);
    entry.firstLine = level.firstLine;
    entry.lastLine = level.lastLine;
    entry.levelNumber = level.levelNumber;
}

void prepareLevel(PreparedLevel& prepared, const MatchSettings& settings,
                  const LevelIndex& globalIndex, CanonicalWorkspace& workspace) {
    Level& level = *prepared.level;
    // Such a level gets its message but no entry, which is how addLevel knows to pass on the text
    // and do nothing more.
    if (level.tooLarge || level.playerCell < 0) {
        appendFormat(prepared.text, "Invalid level %lld (%s) lines %lld - %lld\n",
                     static_cast<Number>(level.levelNumber),
                     level.tooLarge ? "too large" : "no person",
                     static_cast<Number>(level.firstLine), static_cast<Number>(level.lastLine));
        return;
    }
    level.canonicalForm = workspace.computeCanonicalForm(level);
    buildEntry(prepared);
    if (!settings.checkPhase) return;
    // Reference matches follow the -* option.
    LevelReport r(prepared.text, level, *prepared.entry, level.levelNumber, workspace, false);
    searchIndex(globalIndex, r, settings.showAllMatches);
    // Lets addLevel continue under the same prefix and not call the level unique when a reference
    // match was already printed.
    prepared.printed = r.printed;
}

FileMatcher::FileMatcher(const std::string& path, const MatchSettings& settings)
    : path_(path), settings_(settings), fileIndex_(settings.sortedFileIndex) {
    if (!settings.checkPhase)
        name_ = report_.referenceEntries.keepName(platform::referenceName(path));
}

// Levels must come in file order, since each is compared with those added before it.
void FileMatcher::addLevel(PreparedLevel& prepared, CanonicalWorkspace& workspace) {
    std::string& text = report_.text;
    text += prepared.text;
    if (!prepared.entry) return;
    if (!settings_.checkPhase) {
        report_.referenceEntries.add(*prepared.entry, name_);
        return;
    }
    const Level& level = *prepared.level;
    const IndexEntry& entry = *prepared.entry;
    LevelReport r(text, level, entry, level.levelNumber, workspace, prepared.printed);
    searchFileIndex(fileIndex_, r);
    if (!r.printed && settings_.showUniqueLevels) {
        appendFormat(text, "  ***%5lld (%5lld -%5lld) is unique\n",
                     static_cast<Number>(level.levelNumber), static_cast<Number>(entry.firstLine),
                     static_cast<Number>(entry.lastLine));
    }
    // Inserted after the search, so that a level never matches itself, and also when it had a
    // match, so that later levels can find it.
    fileIndex_.insertEntry(*prepared.entry);
    if (text.size() >= settings_.spillBytes) report_.spilled.spill(text);
}

// The level count is known only at the end, hence a heading kept apart from the text. The report
// is moved out, so this is the matcher's last call.
FileReport FileMatcher::finish(std::int64_t levelCount) {
    appendFormat(report_.head, "Reading %s (%lld levels)\n", path_.c_str(),
                 static_cast<Number>(levelCount));
    return std::move(report_);
}

bool SpilledText::spill(std::string& text) {
    if (failed_) return false;
    if (!file_) file_.reset(std::tmpfile());
    // Flushing brings a write error to light now, while `text` still holds the bytes.
    if (!file_ || std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() ||
        std::fflush(file_.get()) != 0) {
        // What was spilled before stays valid; this text, and the rest,
        // stay in memory.
        failed_ = true;
        return false;
    }
    length_ += text.size();
    text.clear();
    return true;
}

std::string FileReport::wholeText() const {
    std::string whole = head;
    spilled.replay([&whole](const char* bytes, std::size_t count) { whole.append(bytes, count); });
    return whole + text;
}

// Does on one thread what the pipeline spreads over several. A file that cannot be opened gives a
// report of 0 levels; invalid levels are counted as well.
FileReport matchFile(const std::string& path, const MatchSettings& settings,
                     const LevelIndex& globalIndex, CanonicalWorkspace& workspace) {
    FileMatcher matcher(path, settings);
    CollectionReader reader;
    std::int64_t levelCount = 0;
    if (reader.open(path)) {
        std::vector<std::unique_ptr<Level>> batch;
        while (reader.readLevels(batch, BATCH_LEVELS) > 0) {
            for (std::unique_ptr<Level>& level : batch) {
                PreparedLevel prepared;
                prepared.level = std::move(level);
                prepareLevel(prepared, settings, globalIndex, workspace);
                matcher.addLevel(prepared, workspace);
                ++levelCount;
            }
            batch.clear();
        }
    }
    return matcher.finish(levelCount);
}

}  // namespace krovane
