/*
 * Tells whether standard error is a console, and switches console output to UTF-8 for the lifetime
 * of a ConsoleOutput, whose destructor puts back the code page it replaced.
 */
#include <windows.h>

#include "platform/console.h"

namespace krovane::platform {

namespace {

bool isConsole(DWORD stream) {
    DWORD mode = 0;
    const HANDLE handle = GetStdHandle(stream);
    // NUL is a character device too, so only GetConsoleMode proves a console.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool standardErrorIsTerminal() {
    return isConsole(STD_ERROR_HANDLE);
}

ConsoleOutput::ConsoleOutput() {
    if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE)) return;
    const UINT previous = GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
        previousCodePage_ = previous;
    }
}

ConsoleOutput::~ConsoleOutput() {
    if (previousCodePage_ != 0) SetConsoleOutputCP(previousCodePage_);
}

}  // namespace krovane::platform
