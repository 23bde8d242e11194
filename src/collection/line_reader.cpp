#include "collection/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "support/memory.h"
#include "support/simd.h"

namespace krovane::collection {

namespace {

// The first read past where a piece is expected to end: the line that ends
// the piece usually follows within a few hundred bytes.
constexpr std::size_t FIRST_READ_PAST_END = 4096;

}  // namespace

LineReader::LineReader(std::size_t bufferSize)
    : buffer_(support::makeUniqueForOverwrite<char[]>(std::max<std::size_t>(bufferSize, 1) +
                                                      SCAN_SLACK)),
      bufferSize_(std::max<std::size_t>(bufferSize, 1)) {}

bool LineReader::open(const std::string& path) {
    if (!ownFile_.open(path)) return false;
    startAt(ownFile_, 0);
    return true;
}

void LineReader::startAt(const platform::RegularFile& file, std::uint64_t offset,
                         std::uint64_t expectedEnd) {
    file_ = &file;
    expectedEnd_ = expectedEnd;
    readPastEnd_ = FIRST_READ_PAST_END;
    // A length that cannot be read counts as an empty file.
    length_ = file.length();
    bufferPos_ = 0;
    bufferEnd_ = 0;
    filePos_ = offset;
    restartAt(offset);
}

void LineReader::rewindTo(std::uint64_t offset) {
    const std::uint64_t bufferStart = filePos_ - bufferEnd_;
    if (offset < bufferStart || offset > filePos_) {
        startAt(*file_, offset, expectedEnd_);
        return;
    }
    bufferPos_ = static_cast<std::size_t>(offset - bufferStart);
    restartAt(offset);
}

void LineReader::restartAt(std::uint64_t offset) {
    position_ = offset;
    column_ = 0;
    exhausted_ = false;
    cut_ = false;
    firstTab_ = SIZE_MAX;
}

bool LineReader::skipRestOfLine(std::uint64_t limit) {
    column_ = 0;
    cut_ = false;
    firstTab_ = SIZE_MAX;
    while (position_ < limit) {
        if (bufferPos_ == bufferEnd_ && !fill()) return false;
        const char c = buffer_[bufferPos_++];
        ++position_;
        if (c == '\n') return true;
        if (c == '\r') {
            // A CR LF pair is one line end, as readLine takes it.
            if ((bufferPos_ < bufferEnd_ || fill()) && buffer_[bufferPos_] == '\n') {
                ++bufferPos_;
                ++position_;
            }
            return true;
        }
    }
    return false;
}

bool LineReader::fill() {
    if (exhausted_ || file_ == nullptr || !file_->isOpen() || filePos_ >= length_) {
        exhausted_ = true;
        return false;
    }
    std::uint64_t want = std::min<std::uint64_t>(bufferSize_, length_ - filePos_);
    if (filePos_ < expectedEnd_) {
        want = std::min(want, expectedEnd_ - filePos_);
    } else {
        want = std::min<std::uint64_t>(want, readPastEnd_);
        readPastEnd_ = std::min(readPastEnd_ * 2, bufferSize_);
    }
    const std::int64_t got = file_->readAt(buffer_.get(), static_cast<std::size_t>(want), filePos_);
    // No byte before the recorded length (the file shrank) or a read error:
    // both end the file rather than being retried.
    if (got <= 0) {
        exhausted_ = true;
        return false;
    }
    bufferPos_ = 0;
    bufferEnd_ = static_cast<std::size_t>(got);
    filePos_ += static_cast<std::uint64_t>(got);
    // What the scans read past the bytes read is never looked at, but is
    // set, so that no read sees memory never written.
    std::memset(buffer_.get() + bufferEnd_, 0, SCAN_SLACK);
    return true;
}

void LineReader::append(std::string& line, const char* bytes, std::size_t count) {
    column_ += count;
    if (line.size() >= MAX_LINE_LENGTH) {
        cut_ = cut_ || count > 0;
        return;
    }
    std::size_t room = MAX_LINE_LENGTH - line.size();
    if (count > room) {
        cut_ = true;
        count = room;
    }
    line.append(bytes, count);
}

void LineReader::appendSpaces(std::string& line, std::size_t count) {
    column_ += count;
    std::size_t room = MAX_LINE_LENGTH - std::min(line.size(), MAX_LINE_LENGTH);
    if (count > room) {
        cut_ = true;
        count = room;
    }
    line.append(count, ' ');
}

std::string_view LineReader::nextLine() {
    std::string_view line;
    if (nextLineInPlace(line)) return line;
    if (bufferPos_ == bufferEnd_) {
        if (!fill()) {
            cut_ = false;
            firstTab_ = SIZE_MAX;
            column_ = 0;
            return {};
        }
        if (nextLineInPlace(line)) return line;
    }
    readLine(assembled_);
    return assembled_;
}

void LineReader::readLine(std::string& line) {
    line.clear();
    cut_ = false;
    firstTab_ = SIZE_MAX;
    column_ = 0;
    for (;;) {
        if (bufferPos_ == bufferEnd_ && !fill()) return;
        const char* begin = buffer_.get() + bufferPos_;
        const char* end = buffer_.get() + bufferEnd_;
        const char* p = findLineBreakOrTab(begin, end);
        append(line, begin, static_cast<std::size_t>(p - begin));
        position_ += static_cast<std::uint64_t>(p - begin);
        bufferPos_ += static_cast<std::size_t>(p - begin);
        if (p == end) continue;

        char c = *p;
        ++bufferPos_;
        ++position_;
        if (c == '\t') {
            if (firstTab_ == SIZE_MAX) firstTab_ = static_cast<std::size_t>(column_);
            appendSpaces(line, 8 - column_ % 8);
            continue;
        }
        if (c == '\r') {
            // A CR LF pair is one line end even when it straddles two reads.
            if (bufferPos_ == bufferEnd_ && !fill()) return;
            if (buffer_[bufferPos_] == '\n') {
                ++bufferPos_;
                ++position_;
            }
        }
        return;
    }
}

}  // namespace krovane::collection
