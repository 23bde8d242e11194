// Progress on one line of standard error, redrawn in place: shown only once
// the work has run for a second, at most five times a second, and cleared
// before the report. The modes that search a library (the near search, the
// review) show it on a terminal: "120 of 4000 layouts compared, 7 found".
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace krovane::inspect {

class ProgressLine {
  public:
    // `done` names what is counted ("layouts compared"), `found` what was
    // found ("found", "relations found").
    ProgressLine(const char* done, const char* found)
        : start_(std::chrono::steady_clock::now()), done_(done), found_(found) {}
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { clear(); }

    void show(std::uint64_t done, std::uint64_t all, std::uint64_t found) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        const int written = std::fprintf(stderr, "\r%llu of %llu %s, %llu %s",
                                         static_cast<unsigned long long>(done),
                                         static_cast<unsigned long long>(all), done_,
                                         static_cast<unsigned long long>(found), found_);
        width_ = std::max(width_, written);
        std::fflush(stderr);
    }

    void clear() {
        if (width_ <= 0) return;
        std::fprintf(stderr, "\r%*s\r", width_, "");
        std::fflush(stderr);
        width_ = 0;
    }

  private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
    const char* done_;
    const char* found_;
    int width_ = 0;
};

}  // namespace krovane::inspect
