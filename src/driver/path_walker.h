// Turns one path argument (a file, a directory, or a pattern with '*' and
// '?' in its last component) into the regular files it denotes, in a fixed
// order, descending into directories depth first.
#pragma once

#include <string>
#include <vector>

namespace krovane {

// One step of a walk, in walk order: a progress or error message for
// standard error, or a regular file to process.
struct WalkEvent {
    enum class Kind { Message, File };
    Kind kind;
    std::string text;  // the message, or the file's joined path
};

// Appends the walk of `path` to `events`: its messages and every regular,
// non-hidden file it denotes.
void walkPath(const std::string& path, std::vector<WalkEvent>& events);

// Whether `name` matches `pattern`: "*.*" matches every name, '*' any run
// of characters, '?' exactly one, anything else itself.
bool matchesPattern(const std::string& pattern, const std::string& name);

// The listing order: names compared with a-z folded to A-Z, ties by bytes.
bool listsBefore(const std::string& a, const std::string& b);

}  // namespace krovane
