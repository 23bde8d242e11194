// Directory listing on Windows, as the system does it: the argument goes
// unchanged to the run-time library's find-first/find-next (FindFirstFileA
// underneath), which matches the wildcards (case-insensitively, "*.*" for
// every name) and decides the order; the attributes come from the entries.
// Nothing is sorted or matched here. Directory identities (volume serial
// number and file index) let the walker cut cycles of links and junctions.
#include <io.h>
#include <windows.h>

#include "platform/directory_listing.h"
#include "platform/regular_file.h"

namespace krovane::platform {

namespace {

// The volume serial number and file index, as inspectPath reads them.
std::optional<DirectoryIdentity> identityOf(const std::string& directory) {
    const std::optional<PathFacts> facts = inspectPath(directory);
    if (!facts) return std::nullopt;
    return DirectoryIdentity{facts->volume, facts->file};
}

// Closes the enumeration however the listing ends.
class FindHandle {
  public:
    explicit FindHandle(intptr_t handle) : handle_(handle) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (handle_ != -1) ::_findclose(handle_);
    }
    intptr_t get() const { return handle_; }

  private:
    intptr_t handle_;
};

}  // namespace

std::optional<DirectoryListing> listEntries(const std::string& path, std::size_t prefixLength) {
    _finddatai64_t found{};
    FindHandle find(::_findfirsti64(path.c_str(), &found));
    if (find.get() == -1) return std::nullopt;

    const std::string prefix = path.substr(0, prefixLength);
    DirectoryListing listing;
    if (path.find_first_of("*?", prefixLength) != std::string::npos) {
        listing.listedDirectory = identityOf(prefix + ".");
    }
    do {
        ListedEntry entry;
        entry.name = found.name;
        entry.directory = (found.attrib & _A_SUBDIR) != 0;
        entry.hidden = (found.attrib & _A_HIDDEN) != 0;
        entry.system = (found.attrib & _A_SYSTEM) != 0;
        // The walker skips "." and ".." whatever named them, as Windows does.
        if (entry.directory && !entry.hidden && !entry.system && !isDotName(found.name)) {
            // Without an identity a directory is walked; the path length
            // limit still ends any cycle through it.
            entry.identity = identityOf(prefix + entry.name);
        }
        listing.entries.push_back(std::move(entry));
    } while (::_findnexti64(find.get(), &found) == 0);
    return listing;
}

}  // namespace krovane::platform
