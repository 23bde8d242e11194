// Directory listing on POSIX, adapted from the Windows enumeration: "." and
// ".." come first, the other names sorted as an NTFS volume sorts ASCII
// names, matched by the Windows wildcard rules; names starting with '.' are
// hidden, and whatever is neither a regular file nor a directory is system.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/directory_listing.h"

namespace krovane::platform {

namespace {

unsigned char foldCase(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Names compared with a-z folded to A-Z, ties by bytes.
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

// "*.*" matches every name, '*' any run of characters, '?' exactly one,
// anything else itself.
bool matchesPattern(const std::string& pattern, const std::string& name) {
    return pattern == "*.*" || globMatch(pattern.c_str(), name.c_str());
}

bool hasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

DirectoryIdentity identityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// What the listing said of an entry's type, when it said: a regular file
// needs no stat, and a library of thousands of files is walked at once.
enum class ListedType { Unknown, RegularFile };

ListedType listedType(const dirent& d) {
#if defined(DT_REG)
    if (d.d_type == DT_REG) return ListedType::RegularFile;
#else
    (void)d;
#endif
    return ListedType::Unknown;
}

// Directory, hidden and system attributes, following symbolic links.
ListedEntry describe(const std::string& directory, std::string name,
                     ListedType type = ListedType::Unknown) {
    ListedEntry entry;
    entry.hidden = !name.empty() && name[0] == '.' && !isDotName(name);
    if (type == ListedType::RegularFile) {
        entry.name = std::move(name);
        return entry;
    }
    struct stat info {};
    const std::string full = directory == "/" ? "/" + name : directory + "/" + name;
    if (::stat(full.c_str(), &info) != 0) {
        entry.system = true;
    } else if (S_ISDIR(info.st_mode)) {
        entry.directory = true;
        entry.identity = identityOf(info);
    } else if (!S_ISREG(info.st_mode)) {
        entry.system = true;
    }
    entry.name = std::move(name);
    return entry;
}

}  // namespace

std::optional<DirectoryListing> listEntries(const std::string& path, std::size_t prefixLength) {
    if (path.empty()) return std::nullopt;
    // The prefix without its '/', except for the root itself.
    const std::string directory = prefixLength == 0   ? std::string(".")
                                  : prefixLength == 1 ? path.substr(0, 1)
                                                      : path.substr(0, prefixLength - 1);
    // A trailing '/' lists the whole directory.
    const std::string pattern =
        prefixLength < path.size() ? path.substr(prefixLength) : std::string("*.*");

    DirectoryListing listing;
    if (!hasWildcard(pattern)) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0)
            return std::nullopt;
        ListedEntry entry = describe(directory, pattern);
        entry.explicitName = true;
        listing.entries.push_back(std::move(entry));
        return listing;
    }

    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) return std::nullopt;
    std::vector<std::pair<std::string, ListedType>> names;
    while (const dirent* d = ::readdir(handle)) {
        std::string name = d->d_name;
        if (!isDotName(name)) names.emplace_back(std::move(name), listedType(*d));
    }
    struct stat info {};
    if (::fstat(::dirfd(handle), &info) == 0) listing.listedDirectory = identityOf(info);
    ::closedir(handle);

    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return listsBefore(a.first, b.first); });
    names.insert(names.begin(), {{".", ListedType::Unknown}, {"..", ListedType::Unknown}});
    for (auto& [name, type] : names) {
        if (matchesPattern(pattern, name)) {
            listing.entries.push_back(describe(directory, std::move(name), type));
        }
    }
    if (listing.entries.empty()) return std::nullopt;
    return listing;
}

}  // namespace krovane::platform
