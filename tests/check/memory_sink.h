// A report sink that keeps the report and the messages in memory, so that
// a test runs a whole check and reads what it reported.
#pragma once

#include <string>
#include <string_view>

#include "check/report_sink.h"

namespace krovane::testing {

class MemorySink final : public check::ReportSink {
  public:
    void write(std::string_view text) override { report.append(text); }
    void message(std::string_view line) override {
        messages.append(line);
        messages += '\n';
    }
    bool good() override { return true; }

    std::string report;
    std::string messages;
};

}  // namespace krovane::testing
