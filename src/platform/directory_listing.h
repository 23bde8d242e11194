// What the path walker asks of the file system: the entries that one path
// argument names (a file, a directory, or a pattern with '*' and '?' in its
// last component), in the platform's order, with their attributes, and the
// identity of every directory, so that link cycles can be cut. Matching and
// ordering belong to the platform; the walker only descends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krovane::platform {

// Tells one directory from every other, whatever path reaches it.
struct DirectoryIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const DirectoryIdentity&) const = default;
};

struct ListedEntry {
    std::string name;
    bool directory = false;
    bool hidden = false;
    // Neither a regular file nor a directory, or of unknown type: never read.
    bool system = false;
    // Named by the argument itself rather than yielded by a wildcard.
    bool explicitName = false;
    // For directories, when the platform could tell it.
    std::optional<DirectoryIdentity> identity;
};

struct DirectoryListing {
    std::vector<ListedEntry> entries;
    // The directory whose entries were listed, when the argument listed one
    // (a wildcard or a trailing separator) rather than naming an entry.
    std::optional<DirectoryIdentity> listedDirectory;
};

// "." and "..", the directory itself and its parent.
inline bool isDotName(std::string_view name) {
    return name == "." || name == "..";
}

// The entries `path` names; `prefixLength` is its directoryPrefixLength.
// Nothing when the enumeration fails: no such entry, no match, or a
// directory that cannot be opened.
std::optional<DirectoryListing> listEntries(const std::string& path, std::size_t prefixLength);

}  // namespace krovane::platform
