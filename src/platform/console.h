// What the programs ask of a terminal: on Windows, a console shows the bytes
// it is sent in its output code page, so while a program runs with a console
// on standard output or standard error, the console takes UTF-8, the
// programs' own encoding, and gets its previous code page back at the end.
// Redirected streams are left alone. POSIX terminals need nothing.
#pragma once

namespace krovane::platform {

// Whether standard error shows on a terminal (a console on Windows), where
// a line of progress redrawn in place helps; scripts and pipes see none.
bool standardErrorIsTerminal();

class ConsoleOutput {
  public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  private:
    // The console's code page before, or 0 when nothing was changed (never
    // used on POSIX).
    [[maybe_unused]] unsigned previousCodePage_ = 0;
};

}  // namespace krovane::platform
