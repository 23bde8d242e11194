#include "check/report_sink.h"

#include <cerrno>
#include <cstring>

namespace krovane::check {

namespace {

constexpr std::size_t REPORT_BUFFER_SIZE = 1 << 16;

}  // namespace

StandardStreams::StandardStreams() {
    std::setvbuf(stdout, nullptr, _IOFBF, REPORT_BUFFER_SIZE);
}

void StandardStreams::write(std::string_view text) {
    if (!failed_) std::fwrite(text.data(), 1, text.size(), stdout);
}

void StandardStreams::message(std::string_view line) {
    if (!flush()) return;
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool StandardStreams::flush() {
    if (failed_) return false;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        failed_ = true;
        error_ = errno != 0 ? errno : EIO;
    }
    return !failed_;
}

bool StandardStreams::good() {
    // A failed buffered write leaves the error flag; flushing again names
    // the error, which persists for a full disk or a closed device.
    if (!failed_ && std::ferror(stdout)) flush();
    return !failed_;
}

int StandardStreams::finish() {
    if (flush()) return 0;
    std::fprintf(stderr, "krovane: cannot write the report to standard output: %s\n",
                 std::strerror(error_));
    std::fflush(stderr);
    return 1;
}

}  // namespace krovane::check
