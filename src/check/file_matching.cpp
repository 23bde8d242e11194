#include "check/file_matching.h"

#include <optional>

#include "platform/path_syntax.h"
#include "puzzle/same_puzzle.h"
#include "support/text.h"

namespace krovane::check {

namespace {

using Number = long long;

// Report text past which a checked file's buffer is sized for the spill at
// once, and the room left beyond the spill size for the level that reaches it.
constexpr std::size_t GROWN_TEXT = std::size_t{256} << 10;
constexpr std::size_t TEXT_SLACK = std::size_t{64} << 10;

// Per-level lookup: whether a line has been printed for the level yet, and
// the cells its player reaches, worked out for the first candidate that
// stands elsewhere.
struct LevelReport {
    LevelReport(std::string& text, const pipeline::PreparedLevel& prepared,
                canonical::HexWalk& walk)
        : text(text),
          entry(*prepared.entry()),
          reach(entry.form, prepared.cells(), walk),
          printed(prepared.printed) {}

    std::string& text;
    const index::IndexEntry& entry;
    puzzle::PlayerReach reach;
    bool printed = false;
};

// "%*lld (%5lld -%5lld)": a level's number, `width` wide, and its lines.
void appendLevelLines(std::string& text, std::int64_t levelNumber, std::int64_t firstLine,
                      std::int64_t lastLine, int width) {
    support::appendPadded(text, static_cast<Number>(levelNumber), width);
    text += " (";
    support::appendPadded(text, static_cast<Number>(firstLine), 5);
    text += " -";
    support::appendPadded(text, static_cast<Number>(lastLine), 5);
    text += ')';
}
void appendLevelLines(std::string& text, const index::IndexEntry& entry, int width) {
    appendLevelLines(text, entry.levelNumber, entry.firstLine, entry.lastLine, width);
}

// "  *** N (first - last) is unique".
void appendUniqueLine(std::string& text, std::int64_t levelNumber, std::int64_t firstLine,
                      std::int64_t lastLine) {
    text += "  ***";
    appendLevelLines(text, levelNumber, firstLine, lastLine, 5);
    text += " is unique\n";
}

void writeMatchLine(LevelReport& r, const index::IndexEntry& other) {
    std::string& text = r.text;
    if (!r.printed) {
        appendLevelLines(text, r.entry, 10);
    } else {
        text.append(25, ' ');
    }
    text += " = ";
    appendLevelLines(text, other, 5);
    text += ' ';
    if (other.collectionName && !other.collectionName->empty()) {
        support::appendFormat(r.text, "from %s\n", other.collectionName->c_str());
    } else {
        r.text += "***\n";
    }
    r.printed = true;
}

bool confirmed(LevelReport& r, const index::IndexEntry& other) {
    return puzzle::comparePuzzles(r.entry.form, other.form, [&r, &other] {
               return r.reach.reaches(other.form);
           }) == puzzle::PuzzleDifference::None;
}

// Reports the confirmed matches among the library entries equal to
// r.entry: the first only, or all of them with `allMatches`.
void searchIndex(const index::LevelIndex& index, LevelReport& r, bool allMatches) {
    if (!index.mayHold(r.entry)) return;
    std::uint32_t position = 0;
    std::optional<index::IndexEntry> other = index.findEntry(r.entry, &position);
    while (other) {
        if (confirmed(r, *other)) {
            writeMatchLine(r, *other);
            if (!allMatches) return;
        }
        other = index.entryAt(++position);
        if (other && index::compareEntries(*other, r.entry) != 0) return;
    }
}

// The file's own earlier levels give one match at most: the nearest. The
// level then joins them, for the levels after it.
void searchAndFileLevel(index::OwnLevelIndex& index, LevelReport& r) {
    index.visitThenInsert(r.entry, [&r](const index::IndexEntry& other) {
        if (!confirmed(r, other)) return false;
        writeMatchLine(r, other);
        return true;
    });
}

}  // namespace

void prepareLevel(pipeline::PreparedLevel& prepared, const MatchSettings& settings,
                  const index::LevelIndex& globalIndex, canonical::CanonicalWorkspace& workspace) {
    const collection::Level& level = prepared.level();
    if (prepared.invalid()) {
        support::appendFormat(
            prepared.text, "Invalid level %lld (%s) lines %lld - %lld\n",
            static_cast<Number>(level.levelNumber), level.tooLarge ? "too large" : "no person",
            static_cast<Number>(level.firstLine), static_cast<Number>(level.lastLine));
        return;
    }
    if (settings.formsWhere != nullptr &&
        pipeline::leaveOutUnwanted(prepared, *settings.formsWhere, *settings.invariant,
                                   workspace.walk())) {
        // A checked level left out matches nothing, and no later level of
        // its file can match it.
        if (settings.checkPhase && settings.showUniqueLevels) {
            appendUniqueLine(prepared.text, level.levelNumber, level.firstLine, level.lastLine);
        }
        return;
    }
    // Checked levels keep their canonical cells: the main thread walks them
    // when an earlier level of the file has the player elsewhere.
    prepared.prepare(workspace, settings.checkPhase);
    if (!settings.checkPhase) return;
    // Library matches follow the -* option.
    LevelReport r(prepared.text, prepared, workspace.walk());
    searchIndex(globalIndex, r, settings.showAllMatches);
    prepared.printed = r.printed;
}

FileMatcher::FileMatcher(const std::string& path, const MatchSettings& settings,
                         std::unique_ptr<index::OwnLevelIndex> fileIndex, canonical::HexWalk& walk,
                         LibraryEntries references)
    : path_(path),
      settings_(settings),
      fileIndex_(std::move(fileIndex)),
      walk_(walk),
      library_(std::move(references)) {
    if (!settings.checkPhase) name_ = platform::libraryName(path);
}

void FileMatcher::addLevel(const pipeline::PreparedLevel& prepared) {
    std::string& text = report_.text;
    text += prepared.text;
    const index::IndexEntry* entry = prepared.entry();
    if (!settings_.checkPhase) {
        if (entry != nullptr && library_) {
            index::IndexEntry named = *entry;
            named.collectionName = &name_;
            library_(named);
        }
        return;
    }
    if (entry != nullptr) matchLevel(prepared);
    if (stream_ != nullptr) return;
    if (text.size() >= settings_.spillBytes) {
        report_.spilled.spill(text);
    } else if (text.size() >= GROWN_TEXT && text.capacity() < settings_.spillBytes) {
        // A file this long is likely to reach the spill size: its buffer is
        // taken whole now rather than copied again each time it doubles
        // (pages it never touches cost nothing).
        text.reserve(settings_.spillBytes + TEXT_SLACK);
    }
}

void FileMatcher::matchLevel(const pipeline::PreparedLevel& prepared) {
    const index::IndexEntry& entry = *prepared.entry();
    LevelReport r(report_.text, prepared, walk_);
    searchAndFileLevel(*fileIndex_, r);
    if (!r.printed && settings_.showUniqueLevels) {
        appendUniqueLine(report_.text, entry.levelNumber, entry.firstLine, entry.lastLine);
    }
}

void FileMatcher::expectLevel(const pipeline::PreparedLevel& prepared) const {
    const index::IndexEntry* entry = prepared.entry();
    if (entry != nullptr && settings_.checkPhase) fileIndex_->expect(*entry);
}

namespace {

std::string fileHeading(const std::string& path, std::int64_t levelCount) {
    std::string head;
    support::appendFormat(head, "Reading %s (%lld levels)\n", path.c_str(),
                          static_cast<Number>(levelCount));
    return head;
}

}  // namespace

void FileMatcher::streamTo(ReportSink& sink, std::int64_t levelCount) {
    stream_ = &sink;
    sink.write(fileHeading(path_, levelCount));
}

void FileMatcher::drain() {
    if (stream_ == nullptr || report_.text.empty()) return;
    stream_->write(report_.text);
    report_.text.clear();
}

FileReport FileMatcher::finish(std::int64_t levelCount) {
    if (stream_ != nullptr) {
        drain();
        return {};
    }
    report_.head = fileHeading(path_, levelCount);
    return std::move(report_);
}

bool SpilledText::spill(std::string& text) {
    if (failed_) return false;
    if (!file_) file_.reset(std::tmpfile());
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

}  // namespace krovane::check
