// Helpers shared by the unit tests: a scratch directory that cleans up after
// itself, and file writing.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace krovane::testing {

class TempDir {
  public:
    TempDir() {
        // A fresh name each try: create_directory fails on one that exists.
        std::random_device seed;
        std::mt19937 rng(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        do {
            path_ = base / ("krovane-" + std::to_string(rng()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        out.close();
        // A fixture that was not written would make a test compare the
        // wrong file (on Windows, one still open cannot be written over).
        if (!out) throw std::runtime_error("cannot write " + file.string());
        return file.string();
    }

  private:
    std::filesystem::path path_;
};

}  // namespace krovane::testing
