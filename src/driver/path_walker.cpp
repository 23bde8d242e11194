/*
 * Expands a path into a flat list of events by listing its entries and calling itself for each
 * directory among them. A subdirectory's events land between those of its neighbours, since the
 * recursion appends to the same vector. The member directoriesBeingWalked_ holds the chain of
 * directories now open, which stops a walk from re-entering one of them.
 */
#include "driver/path_walker.h"

#include <algorithm>

#include "platform/path_syntax.h"

namespace krovane {

namespace {

bool isDotName(const std::string& name) {
    return name == "." || name == "..";
}

}  // namespace

void PathWalker::walkPath(const std::string& path, std::vector<WalkEvent>& events) {
    const std::size_t prefixLength = platform::directoryPrefixLength(path);
    std::optional<platform::DirectoryListing> listing = platform::listEntries(path, prefixLength);
    if (!listing) {
        events.push_back({WalkEvent::Kind::Message, "No file (or directory) <" + path + ">!"});
        return;
    }
    const std::string prefix = path.substr(0, prefixLength);
    events.push_back({WalkEvent::Kind::Message, "Processing " + path});

    if (listing->listedDirectory) directoriesBeingWalked_.push_back(*listing->listedDirectory);
    for (const platform::ListedEntry& entry : listing->entries) {
        if (entry.hidden || entry.system) continue;
        const std::string joined = prefix + entry.name;
        if (entry.directory) {
            // "." and ".." a wildcard yields are the listing itself and its
            // parent; an argument may still name them.
            if (!entry.explicitName && isDotName(entry.name)) continue;
            // Only open ancestors are compared, so a link back to one cannot recurse forever, yet
            // a directory reached by two separate branches is walked twice.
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
    // Mirrors the push above under the same condition.
    if (listing->listedDirectory) directoriesBeingWalked_.pop_back();
}

}  // namespace krovane
