#include "driver/path_walker.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace krovane {

namespace {

struct DirectoryEntry {
    std::string name;
    bool directory = false;
    bool hidden = false;
    bool system = false;
    // Named by the argument itself rather than yielded by a wildcard.
    bool explicitName = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// Identities of the directories being listed up the current recursion, so
// that a symbolic link cycle ends instead of looping.
std::vector<std::pair<dev_t, ino_t>> directoriesBeingWalked;

unsigned char foldCase(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool isDotName(const std::string& name) {
    return name == "." || name == "..";
}

// Directory, hidden and system attributes, following symbolic links. What is
// neither a regular file nor a directory counts as system and is never opened.
DirectoryEntry describe(const std::string& directory, std::string name) {
    DirectoryEntry entry;
    entry.hidden = !name.empty() && name[0] == '.' && !isDotName(name);
    struct stat info {};
    const std::string full = directory == "/" ? "/" + name : directory + "/" + name;
    if (::stat(full.c_str(), &info) != 0) {
        entry.system = true;
    } else if (S_ISDIR(info.st_mode)) {
        entry.directory = true;
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
    } else if (!S_ISREG(info.st_mode)) {
        entry.system = true;
    }
    entry.name = std::move(name);
    return entry;
}

bool hasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

bool globMatch(const char* pattern, const char* name) {
    // Iterative matching with one backtrack point for the last '*'.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Lists the entries of one argument, or nothing when the enumeration fails.
std::optional<std::vector<DirectoryEntry>> enumerate(const std::string& path,
                                                     std::size_t prefixLength, bool& listsDirectory,
                                                     std::pair<dev_t, ino_t>& listed) {
    listsDirectory = false;
    if (path.empty()) return std::nullopt;
    // The prefix without its '/', except for the root itself.
    const std::string directory = prefixLength == 0   ? std::string(".")
                                  : prefixLength == 1 ? path.substr(0, 1)
                                                      : path.substr(0, prefixLength - 1);
    // A trailing '/' lists the whole directory.
    const std::string pattern =
        prefixLength < path.size() ? path.substr(prefixLength) : std::string("*.*");

    if (!hasWildcard(pattern)) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0)
            return std::nullopt;
        DirectoryEntry entry = describe(directory, pattern);
        entry.explicitName = true;
        return std::vector<DirectoryEntry>{std::move(entry)};
    }

    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(handle)) {
        std::string name = d->d_name;
        if (!isDotName(name)) names.push_back(std::move(name));
    }
    struct stat info {};
    if (::fstat(::dirfd(handle), &info) == 0) {
        listsDirectory = true;
        listed = {info.st_dev, info.st_ino};
    }
    ::closedir(handle);

    std::sort(names.begin(), names.end(), listsBefore);
    names.insert(names.begin(), {".", ".."});
    std::vector<DirectoryEntry> entries;
    for (std::string& name : names) {
        if (matchesPattern(pattern, name)) entries.push_back(describe(directory, std::move(name)));
    }
    if (entries.empty()) return std::nullopt;
    return entries;
}

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name) {
    return pattern == "*.*" || globMatch(pattern.c_str(), name.c_str());
}

bool listsBefore(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = foldCase(static_cast<unsigned char>(a[i]));
        unsigned char y = foldCase(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

void walkPath(const std::string& path, std::vector<WalkEvent>& events) {
    const std::size_t slash = path.rfind('/');
    const std::size_t prefixLength = slash == std::string::npos ? 0 : slash + 1;
    bool listsDirectory = false;
    std::pair<dev_t, ino_t> listed{};
    std::optional<std::vector<DirectoryEntry>> entries =
        enumerate(path, prefixLength, listsDirectory, listed);
    if (!entries) {
        events.push_back({WalkEvent::Kind::Message, "No file (or directory) <" + path + ">!"});
        return;
    }
    const std::string prefix = path.substr(0, prefixLength);
    events.push_back({WalkEvent::Kind::Message, "Processing " + path});

    if (listsDirectory) directoriesBeingWalked.push_back(listed);
    for (const DirectoryEntry& entry : *entries) {
        if (entry.hidden || entry.system) continue;
        const std::string joined = prefix + entry.name;
        if (entry.directory) {
            if (!entry.explicitName && isDotName(entry.name)) continue;
            const std::pair<dev_t, ino_t> identity{entry.device, entry.inode};
            if (std::find(directoriesBeingWalked.begin(), directoriesBeingWalked.end(), identity) !=
                directoriesBeingWalked.end()) {
                continue;
            }
            walkPath(joined + "/*.*", events);
        } else {
            events.push_back({WalkEvent::Kind::File, joined});
        }
    }
    if (listsDirectory) directoriesBeingWalked.pop_back();
}

}  // namespace krovane
