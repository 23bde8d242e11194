// Turns one path argument (a file, a directory, or a pattern with '*' and
// '?' in its last component) into the regular files it denotes, in a fixed
// order, descending into directories depth first.
#pragma once

#include <functional>
#include <string>

namespace krovane {

using FileVisitor = std::function<void(const std::string& path)>;

// Calls `visit` with the joined path of every regular, non-hidden file.
void walkPath(const std::string& path, const FileVisitor& visit);

// Whether `name` matches `pattern`: "*.*" matches every name, '*' any run
// of characters, '?' exactly one, anything else itself.
bool matchesPattern(const std::string& pattern, const std::string& name);

// The listing order: names compared with a-z folded to A-Z, ties by bytes.
bool listsBefore(const std::string& a, const std::string& b);

}  // namespace krovane
