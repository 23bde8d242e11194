#include "pipeline/level_pipeline.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cpu_budget.h"
#include "platform/thread_scheduling.h"

namespace krovane::pipeline {

namespace {

// Batches and pieces in flight ahead of the batch being taken, per worker:
// enough to keep the workers busy, few enough to bound the memory held.
constexpr std::size_t BATCHES_AHEAD_PER_WORKER = 2;
// Pieces read ahead beyond one per worker, so that a worker that finishes a
// piece finds the next one free while the oldest is still being read.
constexpr std::size_t PIECES_AHEAD = 2;

}  // namespace

unsigned workerCountFor(unsigned cpus, const char* requested) {
    if (requested != nullptr && *requested != '\0') {
        unsigned value = 0;
        const char* c = requested;
        for (; *c >= '0' && *c <= '9'; ++c) {
            value = std::min(value * 10 + static_cast<unsigned>(*c - '0'), 1000u);
        }
        if (*c == '\0') return std::min(value, MAX_WORKERS);
    }
    return cpus <= 1 ? 0 : std::min(cpus, MAX_WORKERS);
}

unsigned workerCount() {
    return workerCountFor(platform::usableCpus(), std::getenv("KROVANE_THREADS"));
}

void LevelSource::openFile() {
    reader_.emplace();
    plan_ = file_ < plans_.size() ? plans_[file_] : nullptr;
    if (plan_ != nullptr) {
        // As with pieces: a planned file gives its levels even when it can
        // no longer be opened.
        planFile_.emplace().open(files_[file_]);
        opened_ = true;
        planned_ = 0;
        plannedLastLine_ = 0;
        plannedDefaults_ = plan_->defaults(*planFile_, *reader_);
    } else {
        opened_ = reader_->open(files_[file_]);
    }
    ++statistics_.filesReadWhole;
    more_ = opened_;
    levelCount_ = 0;
    reader_->spares.swap(ready_);
}

bool LevelSource::readLevel() {
    if (plan_ == nullptr) return reader_->readLevels(read_, 1) > 0;
    if (planned_ == plan_->size()) return false;
    const auto number = static_cast<std::int64_t>(planned_ + 1);
    read_.push_back(
        plan_->level(planned_++, number, plannedLastLine_, *planFile_, *reader_, plannedDefaults_));
    return true;
}

bool LevelSource::next(Batch& batch) {
    if (file_ >= files_.size()) return false;
    if (!reader_) openFile();
    // Spares for a whole batch, taken under one lock.
    std::vector<std::unique_ptr<collection::Level>>& spares = reader_->spares;
    if (spares.size() < BATCH_LEVELS) spares_.take(spares, BATCH_LEVELS - spares.size());
    // A list a batch handed back: one buffer for a batch's levels rather
    // than one grown level by level, and its prepared levels filled again.
    if (batch.levels.capacity() == 0) batch.levels = spares_.list();
    batch.file = file_;
    batch.unreadable = !opened_;
    batch.prepared = false;
    std::size_t cells = 0;
    std::size_t filled = 0;
    while (more_ && filled < BATCH_LEVELS && cells < BATCH_CELLS) {
        more_ = readLevel();
        for (std::unique_ptr<collection::Level>& level : read_) {
            cells += level->cells.size();
            if (filled < batch.levels.size()) {
                batch.levels[filled].reuse(std::move(level));
            } else {
                batch.levels.emplace_back(std::move(level));
            }
            ++filled;
        }
        read_.clear();
    }
    batch.levels.erase(batch.levels.begin() + static_cast<std::ptrdiff_t>(filled),
                       batch.levels.end());
    levelCount_ += static_cast<std::int64_t>(batch.levels.size());
    batch.lastOfFile = !more_;
    batch.levelCount = levelCount_;
    if (!more_) {
        ready_.swap(reader_->spares);
        reader_.reset();
        planFile_.reset();
        ++file_;
    }
    return true;
}

LevelPipeline::LevelPipeline(std::vector<std::string> files, Prepare prepare, unsigned workers,
                             ReadOptions options)
    : files_(std::move(files)),
      source_(workers == 0 ? files_ : std::vector<std::string>(), spares_,
              workers == 0 ? options.plans : std::vector<const FilePlan*>()),
      prepare_(std::move(prepare)),
      options_(options),
      window_(std::size_t{workers} * BATCHES_AHEAD_PER_WORKER),
      maxPieces_(std::size_t{workers} + PIECES_AHEAD) {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

LevelPipeline::~LevelPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (options_.statistics != nullptr) {
        *options_.statistics = threads_.empty() ? source_.statistics() : assembler_.statistics();
    }
}

Batch LevelPipeline::take() {
    if (threads_.empty()) {
        Batch batch;
        if (source_.next(batch)) {
            for (PreparedLevel& level : batch.levels) prepare_(level, workspace_);
            batch.prepared = true;
        }
        return batch;
    }
    std::unique_lock lock(mutex_);
    frontPrepared_.wait(lock, [&] { return !batches_.empty() && batches_.front().batch.prepared; });
    Batch batch = std::move(batches_.front().batch);
    batches_.pop_front();
    --nextToPrepare_;
    lock.unlock();
    // Room for another piece.
    workToDo_.notify_one();
    return batch;
}

void LevelPipeline::work() {
    platform::scheduleAsBatchWork();
    canonical::CanonicalWorkspace workspace;
    PieceReader reader(spares_);
    std::unique_lock lock(mutex_);
    for (;;) {
        workToDo_.wait(lock,
                       [&] { return stopping_ || nextToPrepare_ < batches_.size() || mayRead(); });
        if (stopping_) return;
        if (nextToPrepare_ < batches_.size()) {
            // A deque keeps its elements in place while others are added at
            // the back or taken from the front, and this one is taken only
            // once prepared.
            prepareBatch(batches_[nextToPrepare_++], workspace, lock);
        } else {
            readNextPiece(reader, lock);
        }
    }
}

// Preparing comes first, so that the batches read are done with soon; the
// pieces in flight are held to a few per worker, batches included.
bool LevelPipeline::mayRead() const {
    return !opening_ && nextFile_ < files_.size() && pieces_.size() < maxPieces_ &&
           pieces_.size() + batches_.size() < window_;
}

void LevelPipeline::prepareBatch(PendingBatch& batch, canonical::CanonicalWorkspace& workspace,
                                 std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    batch.placeLevels(spares_);
    for (PreparedLevel& level : batch.batch.levels) prepare_(level, workspace);
    lock.lock();
    batch.batch.prepared = true;
    // Only the front batch can be taken; a batch prepared behind it waits
    // for the front one's worker to wake the taker.
    if (&batch == &batches_.front()) frontPrepared_.notify_one();
}

void LevelPipeline::readNextPiece(PieceReader& reader, std::unique_lock<std::mutex>& lock) {
    // The slot keeps the piece's place in file order.
    PieceSlot& slot = pieces_.emplace_back();
    FilePiece piece;
    if (nextPiece_ == 0) {
        // No piece of a file is taken before its first has opened it and
        // counted its pieces.
        piece.file = nextFile_;
        opening_ = true;
        lock.unlock();
        piece.start = reader.startFile(files_[piece.file], options_.pieceBytes,
                                       options_.planFor(piece.file), options_.planPieceLevels);
        lock.lock();
        opening_ = false;
        if (piece.start.pieces > 1) {
            opened_ = piece.start;
            nextPiece_ = 1;
            workToDo_.notify_all();
        } else {
            ++nextFile_;
            workToDo_.notify_one();
        }
    } else {
        piece = takeLaterPiece();
    }
    lock.unlock();
    PieceOutput output = reader.readPiece(piece);
    lock.lock();
    slot.output = std::move(output);
    slot.read = true;
    if (!assembling_) assemble(lock);
}

FilePiece LevelPipeline::takeLaterPiece() {
    FilePiece piece;
    piece.file = nextFile_;
    piece.index = nextPiece_;
    piece.start = opened_;
    piece.begin = nextPiece_ * options_.pieceBytes;
    piece.end = piece.last() ? UINT64_MAX : piece.begin + options_.pieceBytes;
    if (piece.last()) {
        opened_ = FileStart();
        nextPiece_ = 0;
        ++nextFile_;
    } else {
        ++nextPiece_;
    }
    return piece;
}

// The assembler's state passes from one worker to the next under the lock.
void LevelPipeline::assemble(std::unique_lock<std::mutex>& lock) {
    assembling_ = true;
    std::vector<PieceOutput> ready;
    std::vector<PendingBatch> made;
    while (!pieces_.empty() && pieces_.front().read) {
        while (!pieces_.empty() && pieces_.front().read) {
            ready.push_back(std::move(pieces_.front().output));
            pieces_.pop_front();
        }
        lock.unlock();
        for (PieceOutput& output : ready) assembler_.add(output, made);
        ready.clear();
        lock.lock();
        // A worker for each batch, and one for the room the pieces left.
        for (PendingBatch& batch : made) {
            batches_.push_back(std::move(batch));
            workToDo_.notify_one();
        }
        made.clear();
        workToDo_.notify_one();
    }
    assembling_ = false;
}

}  // namespace krovane::pipeline
