// Collection reading from arbitrary bytes: line reader (at a buffer size the
// input picks), parser and grid builder. Every level must come out well
// formed: numbered by its slot, lines in order, and a grid with its border,
// and as the obvious reading of tests/collection/reader_oracle.h gives it.
// Read in pieces (of a size the input picks) on two workers, the file must
// give the very batches and levels that the serial mode reads whole; and
// handed out from its plan, every valid level fetched again, the levels.
#include <optional>
#include <string>
#include <vector>

#include "collection/collection_parser.h"
#include "collection/line_reader.h"
#include "collection/reader_oracle.h"
#include "fuzz_support.h"
#include "pipeline/invariant_census.h"
#include "pipeline/level_pipeline.h"

using namespace krovane;

namespace {

void checkLevel(const collection::Level& level, std::int64_t slot, std::int64_t previousLast) {
    KROVANE_CHECK(level.levelNumber == slot);
    KROVANE_CHECK(level.firstLine > previousLast);
    KROVANE_CHECK(level.lastLine >= level.firstLine);
    if (level.tooLarge) {
        KROVANE_CHECK(level.cells.empty() && level.playerCell == -1);
        return;
    }
    const std::int32_t W = level.width, H = level.height;
    KROVANE_CHECK(W >= 3 && H >= 3 && W - 2 <= 4096 && H - 2 <= 4096);
    KROVANE_CHECK(level.cells.size() == static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    for (std::int32_t r = 0; r < H; ++r) {
        for (std::int32_t c = 0; c < W; ++c) {
            const bool border = r == 0 || c == 0 || r == H - 1 || c == W - 1;
            const collection::CellCode cell = level.cells[static_cast<std::size_t>(r) * W + c];
            KROVANE_CHECK(border == (cell == collection::CELL_OUTSIDE));
        }
    }
    if (level.playerCell >= 0) {
        const std::int32_t r = level.playerCell / W, c = level.playerCell % W;
        KROVANE_CHECK(r > 0 && r < H - 1 && c > 0 && c < W - 1);
        const collection::CellCode cell = level.cells[static_cast<std::size_t>(level.playerCell)];
        KROVANE_CHECK(cell == collection::CELL_FLOOR || cell == collection::CELL_GOAL);
    }
}

// Every batch (unless `levelsOnly`) and level the pipeline hands out, as
// text; of a level without a grid or a player only its numbers and kind
// with `levelsOnly`, as a plan hands such a level out without them.
std::string readThrough(const std::string& path, unsigned workers,
                        const pipeline::ReadOptions& options, bool levelsOnly) {
    pipeline::LevelPipeline levels(
        {path}, [](pipeline::PreparedLevel&, canonical::CanonicalWorkspace&) {}, workers, options);
    std::string text;
    for (bool last = false; !last;) {
        const pipeline::Batch batch = levels.take();
        if (!levelsOnly) {
            text += "batch " + std::to_string(batch.levels.size()) + " " +
                    std::to_string(batch.levelCount) + "\n";
        }
        for (const pipeline::PreparedLevel& prepared : batch.levels) {
            const collection::Level& l = prepared.level();
            KROVANE_CHECK(!l.unbuilt);
            text += std::to_string(l.levelNumber) + " " + std::to_string(l.firstLine) + "-" +
                    std::to_string(l.lastLine) + (l.tooLarge ? " too large" : "");
            if (levelsOnly && (l.tooLarge || l.playerCell < 0)) {
                text += " invalid\n";
                continue;
            }
            text += " " + l.title + "/" + l.author + "/" + l.titleLine +
                    (l.mouse ? "" : " no mouse") + " " +
                    std::string(l.cells.begin(), l.cells.end()) + "\n";
        }
        last = batch.lastOfFile;
    }
    return text;
}

pipeline::ReadOptions inPieces(std::uint64_t pieceBytes) {
    pipeline::ReadOptions options;
    options.pieceBytes = pieceBytes;
    return options;
}

// Every valid level is fetched from the file's plan, in pieces of
// `pieceLevels`, the others handed out from it.
pipeline::ReadOptions fetchingEvery(const pipeline::FilePlan& plan, std::size_t pieceLevels) {
    pipeline::ReadOptions options;
    options.plans = {&plan};
    options.planPieceLevels = pieceLevels;
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzing::writeInput(data, size);

    // The lines must not depend on the buffer size.
    const std::size_t bufferSize = size > 0 ? 1 + data[0] % 17 : 1;
    collection::LineReader small(bufferSize), large;
    KROVANE_CHECK(small.open(path) && large.open(path));
    std::string a, b;
    while (!large.atEnd()) {
        KROVANE_CHECK(!small.atEnd());
        large.readLine(a);
        small.readLine(b);
        KROVANE_CHECK(a == b && small.position() == large.position());
        KROVANE_CHECK(a.size() <= collection::LineReader::MAX_LINE_LENGTH);
        KROVANE_CHECK(a.find_first_of("\r\n\t") == std::string::npos);
    }
    KROVANE_CHECK(small.atEnd() && large.position() == size);

    collection::Collection collection;
    collection.readCollection(path);
    KROVANE_CHECK(collection.levels.empty() || collection.levels[0] == nullptr);
    std::int64_t previousLast = 0;
    for (std::int64_t slot = 1; slot <= collection.levelCount(); ++slot) {
        const collection::Level* level = collection.level(slot);
        KROVANE_CHECK(level != nullptr);
        checkLevel(*level, slot, previousLast);
        previousLast = level->lastLine;
    }

    // Every field as the obvious reading gives it.
    const collection::reader_oracle::OracleFile obvious = collection::reader_oracle::readObviously(
        std::string(reinterpret_cast<const char*>(data), size));
    KROVANE_CHECK(static_cast<std::size_t>(collection.levelCount()) == obvious.levels.size());
    KROVANE_CHECK(collection.mouse == obvious.header.mouse &&
                  collection.author == obvious.header.author &&
                  collection.title == obvious.header.title);
    for (std::size_t i = 0; i < obvious.levels.size(); ++i) {
        const collection::Level& a = *collection.level(static_cast<std::int64_t>(i) + 1);
        const collection::Level& e = *obvious.levels[i];
        KROVANE_CHECK(a.firstLine == e.firstLine && a.lastLine == e.lastLine &&
                      a.tooLarge == e.tooLarge && a.width == e.width && a.height == e.height &&
                      a.playerCell == e.playerCell && a.mouse == e.mouse && a.author == e.author &&
                      a.title == e.title && a.titleLine == e.titleLine && a.cells == e.cells);
    }

    const std::uint64_t pieceBytes = size > 1 ? 1 + data[1] % 64 : 1;
    const std::string whole = readThrough(path, 0, inPieces(pieceBytes), false);
    KROVANE_CHECK(readThrough(path, 2, inPieces(pieceBytes), false) == whole);

    // Read once for a census, the file's levels handed out again from its
    // plan, every valid one fetched from where it lies: the same levels.
    pipeline::InvariantCensus census(
        {path}, 2, [](const collection::Level&, canonical::HexWalk&) { return 0; });
    const std::optional<pipeline::FilePlan> plan =
        census.takePlan(0, pipeline::InvariantSet::of({0}));
    KROVANE_CHECK(plan.has_value());
    const std::size_t pieceLevels = size > 2 ? 1 + data[2] % 8 : 1;
    const std::string levels = readThrough(path, 0, inPieces(pieceBytes), true);
    KROVANE_CHECK(readThrough(path, 0, fetchingEvery(*plan, pieceLevels), true) == levels);
    KROVANE_CHECK(readThrough(path, 2, fetchingEvery(*plan, pieceLevels), true) == levels);
    return 0;
}
