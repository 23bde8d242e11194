#include "driver/file_matching.h"

#include "collection/collection_parser.h"
#include "driver/player_equivalence.h"
#include "driver/report.h"
#include "platform/path_syntax.h"

namespace krovane {

namespace {

using Number = long long;

// The level's entry, its canonical form moved in. A level whose player
// stands outside the border's inner ring has no form; its entry keeps an
// empty one, as such levels always have.
std::unique_ptr<IndexEntry> buildEntry(Level& level, std::int64_t slot) {
    auto entry = std::make_unique<IndexEntry>();
    if (level.canonicalForm) entry->form = std::move(*level.canonicalForm);
    level.canonicalForm.reset();
    entry->firstLine = level.firstLine;
    entry->lastLine = level.lastLine;
    entry->levelNumber = slot;
    return entry;
}

// Per-level lookup: whether a line has been printed for the level yet, and
// the cells its player reaches, worked out for the first candidate that
// stands elsewhere.
struct LevelReport {
    LevelReport(std::string& text, const Level& level, const IndexEntry& entry, std::int64_t slot,
                CanonicalWorkspace& workspace)
        : text(text), entry(entry), slot(slot), reach(level, entry, workspace) {}

    std::string& text;
    const IndexEntry& entry;
    std::int64_t slot;
    PlayerReach reach;
    bool printed = false;
};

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

// Reports the confirmed matches among the entries equal to r.entry: the first
// only, or all of them with `allMatches`.
void searchIndex(const LevelIndex& index, LevelReport& r, bool allMatches) {
    std::uint32_t position = 0;
    const IndexEntry* other = index.findEntry(r.entry, &position);
    while (other != nullptr) {
        const bool confirmed =
            other->form.canonicalPlayerCell == r.entry.form.canonicalPlayerCell ||
            r.reach.reaches(*other);
        if (confirmed) {
            writeMatchLine(r, *other);
            if (!allMatches) return;
        }
        other = index.entryAt(++position);
        if (other != nullptr && compareEntries(*other, r.entry) != 0) return;
    }
}

}  // namespace

FileReport matchFile(const std::string& path, const MatchSettings& settings,
                     const LevelIndex& globalIndex, CanonicalWorkspace& workspace) {
    FileReport result;
    std::string& text = result.text;
    Collection collection;
    collection.readCollection(path);
    appendFormat(text, "Reading %s (%lld levels)\n", path.c_str(),
                 static_cast<Number>(collection.levelCount()));

    LevelIndex fileIndex;
    std::shared_ptr<const std::string> name;
    if (!settings.checkPhase)
        name = std::make_shared<const std::string>(platform::referenceName(path));

    for (std::int64_t slot = 1; slot <= collection.levelCount(); ++slot) {
        Level* level = collection.level(slot);
        if (level == nullptr) continue;
        if (level->tooLarge || level->playerCell < 0) {
            appendFormat(text, "Invalid level %lld (%s) lines %lld - %lld\n",
                         static_cast<Number>(slot), level->tooLarge ? "too large" : "no person",
                         static_cast<Number>(level->firstLine),
                         static_cast<Number>(level->lastLine));
            continue;
        }
        level->canonicalForm = workspace.computeCanonicalForm(*level);
        std::unique_ptr<IndexEntry> entry = buildEntry(*level, slot);
        if (!settings.checkPhase) {
            entry->collectionName = name;
            result.referenceEntries.push_back(std::move(entry));
            continue;
        }
        LevelReport r(text, *level, *entry, slot, workspace);
        // Reference matches follow the -* option; the file's own earlier
        // levels give one match at most.
        searchIndex(globalIndex, r, settings.showAllMatches);
        searchIndex(fileIndex, r, false);
        if (!r.printed && settings.showUniqueLevels) {
            appendFormat(text, "  ***%5lld (%5lld -%5lld) is unique\n", static_cast<Number>(slot),
                         static_cast<Number>(entry->firstLine),
                         static_cast<Number>(entry->lastLine));
        }
        fileIndex.insertEntry(std::move(entry));
    }
    return result;
}

}  // namespace krovane
