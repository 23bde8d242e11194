// How paths are written on this platform: where an argument's directory
// prefix ends, how a directory is turned into the pattern that lists it, and
// the name a library file is reported by.
#pragma once

#include <cstddef>
#include <string>

namespace krovane::platform {

// The length of the directory prefix of `path`: up to and including its last
// separator, 0 when it has none.
std::size_t directoryPrefixLength(const std::string& path);

// The pattern that lists every entry of the directory at `path`.
std::string everyEntryPattern(const std::string& path);

// The library name of a path: the part after its first separator, unless
// that separator is the first character; otherwise the whole path.
std::string libraryName(const std::string& path);

}  // namespace krovane::platform
