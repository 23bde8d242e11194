// The report on standard output, fully buffered for speed, and the walker's
// messages on standard error, each preceded by a flush of the report so that
// both streams interleave on a terminal as they were written. A report that
// cannot be written ends the run with status 1.
#pragma once

#include <string>
#include <string_view>

namespace krovane {

// Gives standard output a large buffer; call before anything is printed.
void startReport();

// printf to the report.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...);

// Writes text made elsewhere to the report.
void writeReport(std::string_view text);

// printf appended to a text.
[[gnu::format(printf, 2, 3)]] void appendFormat(std::string& out, const char* format, ...);

// Flushes the report, then writes `text` and a line break to standard error.
void writeMessage(const std::string& text);

// Ends the process with status 1, naming the error, if the report could not
// be written. Cheap unless a write has failed.
void checkReport();

// Flushes and checks the report; returns the exit status of the run.
int finishReport();

}  // namespace krovane
