#include "driver/file_pipeline.h"

#include <algorithm>

#include "driver/file_matching.h"
#include "driver/level_pipeline.h"
#include "driver/report.h"

namespace krovane {

namespace {

// Hands the report of one file to the run: its text to the report, its
// reference entries to the reference index.
void deliver(FileReport& report, RunState& state) {
    writeReport(report.head);
    report.spilled.replay(
        [](const char* bytes, std::size_t count) { writeReport(std::string_view(bytes, count)); });
    writeReport(report.text);
    // The entries are copied into the reference index's own store, their
    // collection name with them.
    const EntryStore& entries = report.referenceEntries;
    const std::string* sourceName = nullptr;
    const std::string* keptName = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        IndexEntry entry = entries[i];
        if (entry.collectionName != sourceName) {
            sourceName = entry.collectionName;
            keptName = sourceName ? state.globalIndex.keepName(*sourceName) : nullptr;
        }
        entry.collectionName = keptName;
        if (state.deferReferenceOrder) {
            state.globalIndex.appendPending(entry);
        } else {
            state.globalIndex.insertEntry(entry);
        }
    }
    checkReport();
}

}  // namespace

void processWalk(const std::vector<WalkEvent>& events, RunState& state) {
    const MatchSettings settings{state.checkPhase, state.showAllMatches, state.showUniqueLevels,
                                 state.sortedFileIndex};
    std::vector<const std::string*> files;
    for (const WalkEvent& event : events) {
        if (event.kind == WalkEvent::Kind::File) files.push_back(&event.text);
    }
    const std::size_t workers = std::min<std::size_t>(state.workerThreads, 16);
    CanonicalWorkspace workspace;

    if (workers <= 1 || files.empty()) {
        for (const WalkEvent& event : events) {
            if (event.kind == WalkEvent::Kind::Message) {
                writeMessage(event.text);
            } else {
                FileReport report = matchFile(event.text, settings, state.globalIndex, workspace);
                deliver(report, state);
            }
        }
        return;
    }

    // The reference index is only read while workers run: in the check phase
    // it is complete, and in the reference phase entries enter it here, on
    // this thread, while the workers never look at it.
    const LevelIndex& globalIndex = state.globalIndex;
    LevelPipeline pipeline(
        files,
        [&settings, &globalIndex](PreparedLevel& level, CanonicalWorkspace& worker) {
            prepareLevel(level, settings, globalIndex, worker);
        },
        workers);
    for (const WalkEvent& event : events) {
        if (event.kind == WalkEvent::Kind::Message) {
            writeMessage(event.text);
            continue;
        }
        FileMatcher matcher(event.text, settings);
        for (;;) {
            Batch batch = pipeline.take();
            for (PreparedLevel& level : batch.levels) matcher.addLevel(level, workspace);
            if (batch.lastOfFile) {
                FileReport report = matcher.finish(batch.levelCount);
                deliver(report, state);
                break;
            }
        }
    }
}

}  // namespace krovane
