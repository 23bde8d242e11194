// Paths on Windows: backslash, forward slash and colon all end a directory
// prefix (the last of them decides, so "c:x.hsb" has the prefix "c:"), and
// directories are listed through "\*.*".
#include "platform/path_syntax.h"

namespace krovane::platform {

std::size_t directoryPrefixLength(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    return last == std::string::npos ? 0 : last + 1;
}

std::string everyEntryPattern(const std::string& path) {
    return path + "\\*.*";
}

// Only the backslash counts here: the walker joins every name below
// "Collections" with one.
std::string libraryName(const std::string& path) {
    const std::size_t slash = path.find('\\');
    if (slash == std::string::npos || slash == 0) return path;
    return path.substr(slash + 1);
}

}  // namespace krovane::platform
