/*
 * Reads files in pieces on several threads and joins the results into the batches one reader of
 * the whole file would make. A piece's levels carry line and level numbers counted within that
 * piece, beside the totals needed to shift them. The assembler, given the pieces in file order,
 * adds up those totals, holds back the newest level until it knows what follows, and notes the
 * shifts in the batch. They are applied later, when a worker prepares the batch outside the
 * pipeline's lock. A file must be started before its pieces are read, and its first piece read by
 * the reader that started it.
 */
#include "pipeline/piece_reading.h"

#include <algorithm>
#include <utility>

#include "support/memory.h"

namespace krovane::pipeline {

FileStart PieceReader::startFile(const std::string& path, std::uint64_t pieceBytes,
                                 const FilePlan* plan, std::size_t planPieceLevels) {
    auto file = std::make_shared<platform::RegularFile>();
    const bool opened = file->open(path);
    FileStart start;
    if (plan != nullptr) {
        // A planned file gives its planned levels even when it can no
        // longer be opened: those to fetch then come out unbuilt.
        start.plan = plan;
        start.planPieceLevels = planPieceLevels;
        start.pieces = plan->pieces(planPieceLevels);
        // Must precede the move below, which leaves `file` null.
        start.defaults = plan->defaults(*file, reader_);
        start.file = std::move(file);
        return start;
    }
    // The null file in this result is what makes readPiece report the file as unreadable.
    if (!opened) return {};
    const std::uint64_t length = file->length();
    // Rounds up: 10 bytes in pieces of 4 give (10 + 3) / 4 = 3 pieces. An empty file still has
    // one, so that it gets its last batch.
    start.pieces = length <= pieceBytes ? 1 : (length + pieceBytes - 1) / pieceBytes;
    start.defaults = reader_.startFirstPiece(*file, start.pieces > 1 ? pieceBytes : UINT64_MAX);
    start.file = std::move(file);
    return start;
}

PieceOutput PieceReader::readPiece(const FilePiece& piece) {
    PieceOutput output;
    output.file = piece.file;
    output.index = piece.index;
    output.lastOfFile = piece.last();
    if (!piece.start.file) {
        output.unreadable = true;
        return output;
    }
    if (piece.start.plan != nullptr) {
        readPlannedPiece(piece, output);
        return output;
    }
    // Piece 0 skips this call because startFile has already set the reader on it.
    if (piece.index > 0 &&
        !reader_.startLaterPiece(*piece.start.file, piece.begin, piece.end, piece.start.defaults)) {
        output.empty = true;
        return output;
    }
    // Spares for a batch at a time, taken under one lock.
    std::vector<std::unique_ptr<collection::Level>>& spares = reader_.spares;
    for (;;) {
        // The test keeps the unsigned subtraction from wrapping.
        if (spares.size() < BATCH_LEVELS) spares_.take(spares, BATCH_LEVELS - spares.size());
        const std::size_t before = output.levels.size();
        if (reader_.readLevels(output.levels, BATCH_LEVELS) == 0) break;
        for (std::size_t i = before; i < output.levels.size(); ++i) {
            // Counted here so that the assembler can measure batches without touching the levels
            // themselves.
            output.cells.push_back(output.levels[i]->cells.size());
        }
    }
    output.lines = reader_.linesRead();
    output.keyLinesBefore = reader_.keyLinesBefore();
    output.endedInsideLevel = reader_.endedInsideLevel();
    return output;
}

namespace {

constexpr std::size_t AHEAD = support::PREFETCH_AHEAD;

}  // namespace

void PieceReader::readPlannedPiece(const FilePiece& piece, PieceOutput& output) {
    const FilePlan& plan = *piece.start.plan;
    // With 100 levels a piece and 250 in the plan, piece 2 covers levels 200 to 249.
    const std::size_t begin = static_cast<std::size_t>(piece.index) * piece.start.planPieceLevels;
    const std::size_t end = std::min(plan.size(), begin + piece.start.planPieceLevels);
    std::vector<std::unique_ptr<collection::Level>>& spares = reader_.spares;
    if (spares.size() < end - begin) spares_.take(spares, end - begin - spares.size());
    std::int64_t lastLine = 0;
    for (std::size_t i = begin; i < end; ++i) {
        // Spare levels were last touched long ago: a few ahead are fetched.
        if (spares.size() > AHEAD) support::prefetchForWriting(spares[spares.size() - AHEAD].get());
        // Numbers restart at 1 in each piece, as `lastLine` does at 0; the assembler's totals make
        // them count through the file.
        const auto number = static_cast<std::int64_t>(i - begin + 1);
        output.levels.push_back(
            plan.level(i, number, lastLine, *piece.start.file, reader_, piece.start.defaults));
        output.cells.push_back(output.levels.back()->cells.size());
    }
    output.lines = lastLine;
}

void PendingBatch::placeLevels(SpareLevels& spares) {
    std::vector<PreparedLevel>& levels = batch.levels;
    if (levels.capacity() == 0) levels = spares.list();
    std::size_t r = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        while (r + 1 < renumbering.size() && renumbering[r + 1].from <= i) ++r;
        // Read on another thread, most often.
        if (i + AHEAD < read.size()) support::prefetchForWriting(read[i + AHEAD].get());
        collection::Level& level = *read[i];
        level.firstLine += renumbering[r].lines;
        level.lastLine += renumbering[r].lines;
        level.levelNumber += renumbering[r].levels;
        if (i < levels.size()) {
            levels[i].reuse(std::move(read[i]));
        } else {
            levels.emplace_back(std::move(read[i]));
        }
    }
    // A reused list may be longer than this batch; its surplus entries would pass for levels of
    // this file.
    levels.erase(levels.begin() + static_cast<std::ptrdiff_t>(read.size()), levels.end());
    read.clear();
}

void BatchAssembler::add(PieceOutput& piece, std::vector<PendingBatch>& out) {
    if (piece.index == 0) startFile(piece);
    ++statistics_.pieces;
    if (piece.index > 0) ++(piece.empty ? statistics_.emptyPieces : statistics_.laterPieces);
    // Must come before the loop: the held level is still the last one of the earlier pieces, to
    // which these key lines belong.
    joinKeyLines(piece);
    for (std::size_t i = 0; i < piece.levels.size(); ++i) {
        const bool endsInside = piece.endedInsideLevel && i + 1 == piece.levels.size();
        // `lines_` and `levels_` still exclude this piece here, which is the shift its levels
        // need.
        arrive({std::move(piece.levels[i]), piece.cells[i], lines_, levels_}, endsInside, out);
    }
    lines_ += piece.lines;
    levels_ += static_cast<std::int64_t>(piece.levels.size());
    if (piece.lastOfFile) finishFile(out);
}

void BatchAssembler::startFile(const PieceOutput& piece) {
    file_ = piece.file;
    unreadable_ = piece.unreadable;
    lines_ = 0;
    levels_ = 0;
    // Counts levels delivered, while `levels_` counts levels read, so it lags while one is held.
    levelCount_ = 0;
    held_.reset();
    batch_ = PendingBatch();
    cells_ = 0;
}

// With no level held, none came before: the key lines were the file's
// own, which the first piece read ahead.
void BatchAssembler::joinKeyLines(const PieceOutput& piece) {
    if (piece.keyLinesBefore.empty() || !held_) return;
    collection::applyKeyLines(*held_->level, piece.keyLinesBefore);
    ++statistics_.keyLinesJoined;
}

// The single reader hands out a level once the next one is built, and the
// last two together when the file ends on the last one's rows.
void BatchAssembler::arrive(Arrival arrival, bool endsInsideLevel, std::vector<PendingBatch>& out) {
    if (!held_) {
        held_ = std::move(arrival);
        return;
    }
    // For levels A, B and C, with the file ending in C's rows, B's arrival delivers A, and C's
    // delivers B and C together.
    if (endsInsideLevel) {
        Arrival both[2] = {std::move(*held_), std::move(arrival)};
        held_.reset();
        deliver(both, 2, out);
        ++statistics_.pairedEnds;
        return;
    }
    deliver(&*held_, 1, out);
    held_ = std::move(arrival);
}

void BatchAssembler::deliver(Arrival* arrivals, std::size_t count, std::vector<PendingBatch>& out) {
    // Checked once, before adding, so a pair is never split: a batch one short of BATCH_LEVELS
    // ends up one over it, as when a single read gives two levels.
    if (full()) closeBatch(false, out);
    for (std::size_t i = 0; i < count; ++i) {
        Arrival& arrival = arrivals[i];
        std::vector<PendingBatch::Renumbering>& renumbering = batch_.renumbering;
        // A new entry is needed only where the shift changes, that is, at the first level of a
        // batch or of another piece.
        if (renumbering.empty() || renumbering.back().lines != arrival.lines ||
            renumbering.back().levels != arrival.levels) {
            renumbering.push_back({batch_.read.size(), arrival.lines, arrival.levels});
        }
        batch_.read.push_back(std::move(arrival.level));
        cells_ += arrival.cells;
    }
    levelCount_ += static_cast<std::int64_t>(count);
}

void BatchAssembler::finishFile(std::vector<PendingBatch>& out) {
    if (held_) {
        deliver(&*held_, 1, out);
        held_.reset();
    }
    // A full batch ends the reading of a batch before the end of the file
    // is seen, so an empty one follows it.
    if (full()) closeBatch(false, out);
    // Runs even for a file without levels or one that is unreadable, since takers loop until they
    // see the file's last batch.
    closeBatch(true, out);
}

// The same limits that stop the filling loop in LevelSource::next; the two must agree for both
// modes to cut the same batches.
bool BatchAssembler::full() const {
    return batch_.read.size() >= BATCH_LEVELS || cells_ >= BATCH_CELLS;
}

void BatchAssembler::closeBatch(bool lastOfFile, std::vector<PendingBatch>& out) {
    Batch& batch = batch_.batch;
    batch.file = file_;
    batch.unreadable = unreadable_;
    batch.lastOfFile = lastOfFile;
    // The file's running total up to this batch, not the batch's own size.
    batch.levelCount = levelCount_;
    batch.prepared = false;
    out.push_back(std::move(batch_));
    batch_ = PendingBatch();
    cells_ = 0;
}

}  // namespace krovane::pipeline
