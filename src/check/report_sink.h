// Where a run's report goes: the report text, and the walker's lines for
// standard error, each written after everything reported before it, so that
// both streams interleave on a terminal as they were written. A run writes
// to the sink its caller hands it; the caller decides what a failed write
// means for the exit status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace krovane::check {

class ReportSink {
  public:
    virtual ~ReportSink() = default;

    // Appends to the report.
    virtual void write(std::string_view text) = 0;
    // One line for standard error, after the report so far.
    virtual void message(std::string_view line) = 0;
    // False once the report could not be written: the run then stops.
    virtual bool good() = 0;
};

// The report on standard output, fully buffered for speed, and messages on
// standard error. A full disk or a closed pipe is told by the stream's
// error flag, checked only where the run asks, so writing stays cheap.
class StandardStreams final : public ReportSink {
  public:
    // Gives standard output a large buffer; make it before anything is printed.
    StandardStreams();

    void write(std::string_view text) override;
    void message(std::string_view line) override;
    bool good() override;

    // Flushes the report. Returns the exit status: 0, or 1 after naming
    // the error on standard error when the report could not be written.
    int finish();

  private:
    bool flush();

    int error_ = 0;
    bool failed_ = false;
};

}  // namespace krovane::check
