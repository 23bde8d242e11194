/*
 * Sends report text through the buffered standard output and turns a failed write into an exit
 * with status 1. Writes are not checked one by one; the stream's error flag keeps a failure until
 * flushReport looks at it.
 */
#include "driver/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace krovane {

namespace {

constexpr std::size_t REPORT_BUFFER_SIZE = 1 << 16;

// _Exit skips exit handlers and the closing of streams, so stderr is flushed by hand first. An
// error of 0 is shown as EIO.
[[noreturn]] void failReport(int error) {
    std::fprintf(stderr, "krovane: cannot write the report to standard output: %s\n",
                 std::strerror(error != 0 ? error : EIO));
    std::fflush(stderr);
    std::_Exit(1);
}

void flushReport() {
    errno = 0;
    // ferror is tested as well, since an earlier write may have failed even if this flush
    // succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) failReport(errno);
}

}  // namespace

void startReport() {
    std::setvbuf(stdout, nullptr, _IOFBF, REPORT_BUFFER_SIZE);
}

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void writeReport(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void appendFormat(std::string& out, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof small) {
        out.append(small, static_cast<std::size_t>(length));
    } else if (length > 0) {
        const std::size_t at = out.size();
        // vsnprintf also writes a terminating null, hence one extra byte that the last resize
        // drops. A length of 255 still fits small; 256 comes here.
        out.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(length) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

void writeMessage(const std::string& text) {
    flushReport();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void checkReport() {
    // A failed buffered write leaves the error flag; flushing again names
    // the error, which persists for a full disk or a closed device.
    if (std::ferror(stdout)) flushReport();
}

int finishReport() {
    flushReport();
    return 0;
}

}  // namespace krovane
