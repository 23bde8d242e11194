/*
 * Looks up paths and reads regular files through POSIX descriptors. A successful open must come
 * before read or readAt, which hand the stored descriptor to the kernel unchecked; the destructor
 * closes whatever is still held.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/regular_file.h"

namespace krovane::platform {

std::optional<PathFacts> inspectPath(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link and its target give the same volume and file numbers.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return PathFacts{static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino), S_ISDIR(info.st_mode),
                     S_ISREG(info.st_mode)};
}

RegularFile::~RegularFile() {
    if (isOpen()) ::close(static_cast<int>(handle_));
}

bool RegularFile::open(const std::string& path) {
    // O_NONBLOCK keeps a FIFO that replaced a file from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    // Checked on the descriptor rather than the path, so the file judged is the file that will be
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    if (isOpen()) ::close(static_cast<int>(handle_));
    handle_ = fd;
    length_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return true;
}

std::int64_t RegularFile::read(char* buffer, std::size_t count) {
    ssize_t got;
    // A signal that arrives before any byte is read fails the call with EINTR, so it is repeated;
    // other errors come back as -1.
    do {
        got = ::read(static_cast<int>(handle_), buffer, count);
    } while (got < 0 && errno == EINTR);
    return static_cast<std::int64_t>(got);
}

std::int64_t RegularFile::readAt(char* buffer, std::size_t count, std::uint64_t offset) const {
    ssize_t got;
    do {
        got = ::pread(static_cast<int>(handle_), buffer, count, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return static_cast<std::int64_t>(got);
}

}  // namespace krovane::platform
