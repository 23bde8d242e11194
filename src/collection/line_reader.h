// Reads a collection file as a sequence of text lines: any mix of LF, CR LF
// and lone CR ends a line, tabs expand to the next multiple of 8 columns, and
// every other byte (NUL included) is kept. Reads go through one buffer, so a
// line costs no system call of its own and no byte is read twice. A reader
// may also read a file another object holds open, from any offset, with
// positioned reads: several readers then read pieces of one file at once.
//
// A line that lies whole in the buffer and holds no tab, as nearly every
// line does, is handed out where it lies, found by one scan of 32 bytes a
// step (which most lines end within); the buffer keeps 32 bytes of slack
// behind its last byte, so that a step, and whoever reads such a line 32
// bytes at a time, may run past the bytes read.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regular_file.h"
#include "support/simd.h"

namespace krovane::collection {

#if KROVANE_SSE2
// The bits of the 32 bytes at `at` that equal `c`.
inline std::uint32_t bytesEqual(const char* at, char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    const auto half = [wanted](const char* bytes) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), wanted)));
    };
    return half(at) | half(at + 16) << 16;
}

// The bits of the 32 bytes at `at` that end a line or hold a tab, and the
// bit of `end` when it is among them.
inline std::uint32_t lineBreaksOrTabs(const char* at, const char* end) {
    const auto half = [](const char* bytes) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('\n')),
                                                        _mm_cmpeq_epi8(b, _mm_set1_epi8('\r'))),
                                           _mm_cmpeq_epi8(b, _mm_set1_epi8('\t')))));
    };
    const auto left = static_cast<std::size_t>(end - at);
    const auto endBit =
        static_cast<std::uint32_t>(std::uint64_t{1} << std::min<std::size_t>(left, 32));
    return half(at) | half(at + 16) << 16 | endBit;
}
#endif

// The first '\n', '\r' or '\t' in [begin, end), or end: 32 bytes per
// step where SSE2 is there, as lines are read byte by byte otherwise. Most
// lines are shorter than 32 bytes, so that one step, whose end is known
// before it is taken, finds their end. The steps may read up to 31 bytes
// past `end` (the slack behind the read buffer's last byte), which the bit
// of `end` keeps out of the answer.
inline const char* findLineBreakOrTab(const char* begin, const char* end) {
    const char* p = begin;
#if KROVANE_SSE2
    for (;; p += 32) {
        const std::uint32_t mask = lineBreaksOrTabs(p, end);
        if (mask != 0) return p + std::countr_zero(mask);
    }
#else
    while (p != end && *p != '\n' && *p != '\r' && *p != '\t') ++p;
    return p;
#endif
}

// The same, and in the same first step where SSE2 is there, the offset of
// the first byte from `begin` on that is not a space, or of the end found
// when none is: rows are told by it, and are indented by fewer than 32.
inline const char* findLineBreakOrTab(const char* begin, const char* end,
                                      std::size_t& firstNonSpace) {
#if KROVANE_SSE2
    const std::uint32_t mask = lineBreaksOrTabs(begin, end);
    const char* p =
        mask != 0 ? begin + std::countr_zero(mask) : findLineBreakOrTab(begin + 32, end);
    const std::uint32_t others = ~bytesEqual(begin, ' ');
    const char* q = begin + 32;
    if (others != 0) {
        q = begin + std::countr_zero(others);
    } else {
        while (q < p && *q == ' ') ++q;
    }
    firstNonSpace = static_cast<std::size_t>(std::min(p, q) - begin);
#else
    const char* p = findLineBreakOrTab(begin, end);
    const char* q = begin;
    while (q < p && *q == ' ') ++q;
    firstNonSpace = static_cast<std::size_t>(q - begin);
#endif
    return p;
}

class LineReader {
  public:
    static constexpr std::size_t DEFAULT_BUFFER_SIZE = 256 * 1024;
    // Characters of one line kept after tab expansion; the rest is dropped.
    static constexpr std::size_t MAX_LINE_LENGTH = 65536;
    // Bytes behind the buffer's last byte that scans may read, 32 at a
    // time, past its end.
    static constexpr std::size_t SCAN_SLACK = 32;

    explicit LineReader(std::size_t bufferSize = DEFAULT_BUFFER_SIZE);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens an existing regular file; anything else (missing, directory,
    // FIFO, device) counts as a file that cannot be opened.
    bool open(const std::string& path);

    // Reads `file`, open elsewhere and kept open while this reader reads it,
    // from `offset` to the length it recorded at opening. The buffer is
    // kept for the next file. A piece of a file expected to end near
    // `expectedEnd` reads no further at first, and past it in small reads
    // that grow, so that pieces read little of each other's bytes.
    void startAt(const platform::RegularFile& file, std::uint64_t offset,
                 std::uint64_t expectedEnd = UINT64_MAX);

    // Goes back to `offset`, the start of a line already delivered from the
    // file being read: from the buffer when it still holds that line, by
    // reading again otherwise.
    void rewindTo(std::uint64_t offset);

    // Skips what is left of the line the position is in, to the start of
    // the next line, looking no further than offset `limit`: false when no
    // line ends before it (or the file does), so that a piece of a file can
    // find its first whole line without reading a long one to its end.
    bool skipRestOfLine(std::uint64_t limit);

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

    // The next line as nextLine gives it, when it lies whole in the read
    // buffer as read so far and holds no tab; otherwise false, and nothing
    // is read. Such lines stay where they are, with SCAN_SLACK readable
    // bytes behind each, through further calls of this one, until any
    // other call that reads.
    bool nextLineInPlace(std::string_view& line);
    // The same, and where the line's first byte other than a space is (its
    // length when it has none), found in the same scan.
    bool nextLineInPlace(std::string_view& line, std::size_t& firstNonSpace);

    // How many lines nextLine and nextLineInPlace gave straight from the
    // read buffer, so that tests can see that they compared them with
    // readLine.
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
    // The next line starts at `offset`, nothing of it read yet.
    void restartAt(std::uint64_t offset);
    void append(std::string& line, const char* bytes, std::size_t count);
    void appendSpaces(std::string& line, std::size_t count);

    // The file open()ed, or none when reading one held elsewhere.
    platform::RegularFile ownFile_;
    const platform::RegularFile* file_ = nullptr;
    // Read into before it is looked at, so never cleared.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_;
    std::size_t bufferPos_ = 0;
    std::size_t bufferEnd_ = 0;
    std::uint64_t filePos_ = 0;  // offset just past the buffered bytes
    std::uint64_t expectedEnd_ = UINT64_MAX;
    std::size_t readPastEnd_ = 0;  // the next read past expectedEnd_
    std::uint64_t position_ = 0;
    std::uint64_t length_ = 0;
    std::uint64_t column_ = 0;  // expanded length of the current line, kept or not
    bool exhausted_ = false;
    bool cut_ = false;
    std::size_t firstTab_ = SIZE_MAX;
    std::string assembled_;
    std::uint64_t linesInPlace_ = 0;
};

// In the header, as the collection reader calls it for every line.
inline bool LineReader::nextLineInPlace(std::string_view& line, std::size_t& firstNonSpace) {
    if (bufferPos_ == bufferEnd_) return false;
    const char* begin = buffer_.get() + bufferPos_;
    const char* end = buffer_.get() + bufferEnd_;
    const char* p = findLineBreakOrTab(begin, end, firstNonSpace);
    const auto length = static_cast<std::size_t>(p - begin);
    // A CR in the buffer's last byte may pair with an LF not read yet, and
    // reading it would overwrite the line: such lines, and lines that go on
    // past the buffer, hold a tab or are too long, are assembled instead.
    if (p == end || *p == '\t' || length > MAX_LINE_LENGTH || (*p == '\r' && p + 1 == end)) {
        return false;
    }
    std::size_t used = length + 1;
    if (*p == '\r' && p[1] == '\n') ++used;
    bufferPos_ += used;
    position_ += used;
    column_ = length;
    cut_ = false;
    firstTab_ = SIZE_MAX;
    ++linesInPlace_;
    line = std::string_view(begin, length);
    return true;
}

inline bool LineReader::nextLineInPlace(std::string_view& line) {
    std::size_t firstNonSpace = 0;
    return nextLineInPlace(line, firstNonSpace);
}

}  // namespace krovane::collection
