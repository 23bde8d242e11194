// The files a page hands the module, laid out where the readers find them.
// The readers take paths, so a run writes the files into a folder of its own
// (in the browser, emscripten's file system lives in memory) and works from
// that folder, so that its reports name each file as the user gave it: the
// library's files under their paths in the folder the user chose, the
// submission's under their names.
#pragma once

#include <string>
#include <vector>

namespace krovane::web {

// A file as the page read it: its name ('/' between folders, relative) and
// its bytes.
struct InputFile {
    std::string name;
    std::string bytes;
};

// What a run is given.
struct RunInput {
    std::vector<InputFile> library;
    std::vector<InputFile> submission;
};

// What is wrong with a file's name, or an empty string: a name is relative,
// its parts neither empty nor "." nor "..", and holds no NUL or '\\', so
// that every file lands inside the run's folder and under its own name.
std::string nameProblem(const std::string& name);

// The run's folder: made anew with the files in it and made the working
// folder; at destruction the working folder is the one before again and the
// files are gone.
class FileTree {
  public:
    // `folder` must not exist yet or be one that only runs use.
    explicit FileTree(std::string folder);
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;
    ~FileTree();

    // Writes every file of `input`; empty, or what is wrong (a bad name, a
    // name given twice or both as a file and as a folder, a file that cannot
    // be written), in which case nothing is to be run.
    std::string lay(const RunInput& input);

    // The paths a run walks, relative to the working folder: the library's
    // top folders (and files outside any folder) in byte order, and the
    // submission's files in the order given.
    const std::vector<std::string>& libraryPaths() const { return libraryPaths_; }
    const std::vector<std::string>& submissionPaths() const { return submissionPaths_; }

  private:
    // Refuses names that collide; empty, or the problem.
    std::string checkNames(const RunInput& input) const;
    // Writes one file below the folder; false when it cannot.
    bool write(const InputFile& file) const;

    std::string folder_;
    std::string previous_;
    bool entered_ = false;
    std::vector<std::string> libraryPaths_;
    std::vector<std::string> submissionPaths_;
};

}  // namespace krovane::web
