#include "platform/console.h"

namespace krovane::platform {

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

}  // namespace krovane::platform
