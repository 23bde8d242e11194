// Files on Windows: opened with CreateFileA so that others may read but not
// write them, read with ReadFile in binary (no CR LF translation, no stop at
// byte 0x1A), and only when they are disk files: a device (NUL, CON, COM1)
// or a pipe is never read, so it cannot block the run.
#include <windows.h>

#include "platform/regular_file.h"

namespace krovane::platform {

namespace {

HANDLE handleOf(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

// Opened for its attributes only, which a device or pipe allows without
// blocking; backup semantics let a directory be opened too.
std::optional<PathFacts> inspectPath(const std::string& path) {
    HANDLE handle = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return PathFacts{info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     directory, disk && !directory};
}

RegularFile::~RegularFile() {
    if (isOpen()) ::CloseHandle(handleOf(handle_));
}

bool RegularFile::open(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return false;
    }
    if (isOpen()) ::CloseHandle(handleOf(handle_));
    handle_ = reinterpret_cast<std::intptr_t>(file);
    length_ = size.QuadPart > 0 ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    return true;
}

std::int64_t RegularFile::read(char* buffer, std::size_t count) {
    // ReadFile takes 32-bit counts; the reader asks for one buffer at a time.
    const DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!::ReadFile(handleOf(handle_), buffer, want, &got, nullptr)) return -1;
    return static_cast<std::int64_t>(got);
}

// An offset in the OVERLAPPED structure makes a read on a synchronous
// handle positioned; the handle's own position is not relied on by callers.
std::int64_t RegularFile::readAt(char* buffer, std::size_t count, std::uint64_t offset) const {
    const DWORD want = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(handleOf(handle_), buffer, want, &got, &at)) {
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::int64_t>(got);
}

}  // namespace krovane::platform
