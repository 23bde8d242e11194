/*
 * Expands a path into a flat list of events, depth first: a subdirectory's events stand where its
 * entry came in the listing. The recursion shares one stack of directory identities, which holds
 * the listings still open. A path that cannot be listed adds one event and does not stop the walk
 * around it.
 */
#include "walk/path_walker.h"

#include <algorithm>

#include "platform/path_syntax.h"

namespace krovane::walk {

namespace {}  // namespace

void PathWalker::walkPath(const std::string& path, std::vector<WalkEvent>& events) {
    const std::size_t prefixLength = platform::directoryPrefixLength(path);
    std::optional<platform::DirectoryListing> listing = platform::listEntries(path, prefixLength);
    if (!listing) {
        events.push_back({WalkEvent::Kind::MissingPath, path});
        return;
    }
    const std::string prefix = path.substr(0, prefixLength);
    events.push_back({WalkEvent::Kind::Processing, path});

    // Pushed after the early return above, so a missing path leaves nothing to pop.
    if (listing->listedDirectory) directoriesBeingWalked_.push_back(*listing->listedDirectory);
    for (const platform::ListedEntry& entry : listing->entries) {
        if (entry.hidden || entry.system) continue;
        const std::string joined = prefix + entry.name;
        if (entry.directory) {
            // "." and ".." a wildcard yields are the listing itself and its
            // parent; an argument may still name them.
            if (!entry.explicitName && platform::isDotName(entry.name)) continue;
            // Looks at open ancestors only: a directory reached again beside its first visit is
            // walked again, and one without an identity is not checked.
            if (entry.identity &&
                std::find(directoriesBeingWalked_.begin(), directoriesBeingWalked_.end(),
                          *entry.identity) != directoriesBeingWalked_.end()) {
                continue;
            }
            walkPath(platform::everyEntryPattern(joined), events);
        } else {
            events.push_back({WalkEvent::Kind::File, joined});
        }
    }
    // Same condition as the push, so that the stack is balanced for the caller's remaining
    // entries.
    if (listing->listedDirectory) directoriesBeingWalked_.pop_back();
}

std::string walkMessage(const WalkEvent& event) {
    switch (event.kind) {
        case WalkEvent::Kind::MissingPath:
            return "No file (or directory) <" + event.path + ">!";
        case WalkEvent::Kind::Processing:
            return "Processing " + event.path;
        case WalkEvent::Kind::File:
            break;
    }
    return {};
}

}  // namespace krovane::walk
