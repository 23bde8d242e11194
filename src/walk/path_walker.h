// Turns one path argument (a file, a directory, or a pattern with wildcards
// in its last component) into the regular files it denotes, in the
// platform's order, descending into directories depth first. The operating
// system is reached only through platform/directory_listing.h.
#pragma once

#include <string>
#include <vector>

#include "platform/directory_listing.h"

namespace krovane::walk {

// One step of a walk, in walk order: a path that names nothing, a path
// whose entries are being listed, or a regular file to process.
struct WalkEvent {
    enum class Kind { MissingPath, Processing, File };
    Kind kind;
    std::string path;  // the argument or pattern; the file's joined path
};

// The standard-error line of a MissingPath or Processing event.
std::string walkMessage(const WalkEvent& event);

class PathWalker {
  public:
    // Appends the walk of `path` to `events`: its messages and every regular,
    // non-hidden, non-system file it denotes.
    void walkPath(const std::string& path, std::vector<WalkEvent>& events);

  private:
    // The directories being listed up the current recursion, so that a link
    // cycle ends instead of looping.
    std::vector<platform::DirectoryIdentity> directoriesBeingWalked_;
};

}  // namespace krovane::walk
