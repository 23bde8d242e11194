// Directory listing on Windows, as the system does it: the argument goes
// unchanged to the run-time library's find-first/find-next (FindFirstFileA
// underneath), which matches the wildcards (case-insensitively, "*.*" for
// every name) and decides the order; the attributes come from the entries.
// Nothing is sorted or matched here. Directory identities (volume serial
// number and file index) let the walker cut cycles of links and junctions.
#include <io.h>
#include <windows.h>

#include "platform/directory_listing.h"

namespace krovane::platform {

namespace {

std::optional<DirectoryIdentity> identityOf(const std::string& directory) {
    HANDLE handle = ::CreateFileA(directory.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    return DirectoryIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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
