// Reads a collection file as a sequence of text lines: any mix of LF, CR LF
// and lone CR ends a line, tabs expand to the next multiple of 8 columns, and
// every other byte (NUL included) is kept. Reads go through one buffer, so a
// line costs no system call of its own and no byte is read twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regular_file.h"

namespace krovane::collection {

class LineReader {
  public:
    static constexpr std::size_t DEFAULT_BUFFER_SIZE = 256 * 1024;
    // Characters of one line kept after tab expansion; the rest is dropped.
    static constexpr std::size_t MAX_LINE_LENGTH = 65536;

    explicit LineReader(std::size_t bufferSize = DEFAULT_BUFFER_SIZE);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens an existing regular file; anything else (missing, directory,
    // FIFO, device) counts as a file that cannot be opened.
    bool open(const std::string& path);

    // True once the position reached the length recorded at opening, or the
    // file can no longer be read (it shrank, or a read failed).
    bool atEnd() const { return exhausted_ || position_ >= length_; }

    // Replaces `line` with the next line, without its line end.
    void readLine(std::string& line);

    // The next line as readLine gives it, seen where it lies in the read
    // buffer when it lies there whole and holds no tab; otherwise read as
    // readLine reads it, into the reader's own text. Valid until the next
    // call.
    std::string_view nextLine();

    // How many lines nextLine gave straight from the read buffer, so that
    // tests can see that they compared it with readLine.
    std::uint64_t linesInPlace() const { return linesInPlace_; }

    // Whether the last line delivered was longer than MAX_LINE_LENGTH.
    bool lineWasCut() const { return cut_; }

    // The column, after expansion, at which the last line delivered held
    // its first tab; SIZE_MAX when it held none. The diagnostics name the
    // rows that a tab moved.
    std::size_t firstTabColumn() const { return firstTab_; }

    // Offset of the start of the next line.
    std::uint64_t position() const { return position_; }
    std::uint64_t length() const { return length_; }

  private:
    bool fill();
    void append(std::string& line, const char* bytes, std::size_t count);
    void appendSpaces(std::string& line, std::size_t count);

    platform::RegularFile file_;
    // Read into before it is looked at, so never cleared: a reader is made
    // per file.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_;
    std::size_t bufferPos_ = 0;
    std::size_t bufferEnd_ = 0;
    std::uint64_t filePos_ = 0;  // offset just past the buffered bytes
    std::uint64_t position_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t column_ = 0;  // expanded length of the current line, kept or not
    bool exhausted_ = false;
    bool cut_ = false;
    std::size_t firstTab_ = SIZE_MAX;
    std::string assembled_;
    std::uint64_t linesInPlace_ = 0;
};

}  // namespace krovane::collection
