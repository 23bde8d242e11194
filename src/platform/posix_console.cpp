/*
 * Tells whether standard error is a terminal; the console guard changes nothing here.
 */
#include <unistd.h>

#include "platform/console.h"

namespace krovane::platform {

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

}  // namespace krovane::platform
