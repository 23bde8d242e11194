// What the line reader asks of the file system: open a regular file for
// reading without blocking, its length at opening, and plain and positioned
// reads. Anything
// else (missing, directory, FIFO, device) cannot be opened, so reading it
// can never block the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace krovane::platform {

// What a path names, as far as a tool that reads and writes files must know:
// whether it is a directory or a regular (disk) file, and which file it is
// whatever the spelling or the links that reach it (device and inode on
// POSIX, volume serial number and file index on Windows).
struct PathFacts {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool directory = false;
    bool regular = false;

    bool sameFile(const PathFacts& other) const {
        return volume == other.volume && file == other.file;
    }
};

// Nothing when the path names nothing (or cannot be looked at).
std::optional<PathFacts> inspectPath(const std::string& path);

class RegularFile {
  public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // False, leaving the object closed, for anything but a regular file.
    bool open(const std::string& path);
    bool isOpen() const { return handle_ != NO_HANDLE; }
    // The length recorded at opening; 0 when it could not be read.
    std::uint64_t length() const { return length_; }
    // Reads up to `count` bytes at the current position: the number read,
    // 0 at the end of the file, negative on an error.
    std::int64_t read(char* buffer, std::size_t count);
    // The same at `offset`, leaving the current position alone, so that
    // several threads may read pieces of one open file at once.
    std::int64_t readAt(char* buffer, std::size_t count, std::uint64_t offset) const;

  private:
    // A file descriptor on POSIX, a HANDLE on Windows.
    static constexpr std::intptr_t NO_HANDLE = -1;
    std::intptr_t handle_ = NO_HANDLE;
    std::uint64_t length_ = 0;
};

}  // namespace krovane::platform
