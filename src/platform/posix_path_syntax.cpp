#include "platform/path_syntax.h"

namespace krovane::platform {

// '/' is the only separator; backslash and colon are ordinary characters.
std::size_t directoryPrefixLength(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string everyEntryPattern(const std::string& path) {
    return path + "/*.*";
}

std::string libraryName(const std::string& path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos || slash == 0) return path;
    return path.substr(slash + 1);
}

}  // namespace krovane::platform
