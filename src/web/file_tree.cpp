/*
 * Vets a run's files, writes them into a folder and enters it, then undoes both at destruction.
 * Every name is checked before the disk is touched, and the folder becomes the working one only
 * after all files are written. Problems come back as text, an empty string meaning success.
 */
#include "web/file_tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace krovane::web {

namespace {

// The first part of a name: its top folder, or the name of a file outside
// any folder.
std::string topPart(const std::string& name) {
    return name.substr(0, name.find('/'));
}

// Every folder a name lies in: "a/b/c" lies in "a" and "a/b".
void addFolders(const std::string& name, std::set<std::string>& folders) {
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
        folders.insert(name.substr(0, slash));
    }
}

}  // namespace

std::string nameProblem(const std::string& name) {
    if (name.empty()) return "a file without a name";
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) {
        return "the name " + name + " holds a character that no file name may";
    }
    if (name.front() == '/') return "the name " + name + " is not relative";
    // `from` may equal the size, so that a trailing slash is caught: for "a/" the second pass
    // starts at 2 and finds an empty part. For "a" it becomes 2, past the size, and the loop ends.
    for (std::size_t from = 0; from <= name.size();) {
        const std::size_t end = std::min(name.find('/', from), name.size());
        const std::string part = name.substr(from, end - from);
        if (part.empty() || part == "." || part == "..") {
            return "the name " + name + " has an empty, '.' or '..' part";
        }
        from = end + 1;
    }
    return "";
}

FileTree::FileTree(std::string folder) : folder_(std::move(folder)) {
    // Absolute, so that it is found again from the working folder it becomes.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder_, error);
    if (!error) folder_ = absolute.string();
}

FileTree::~FileTree() {
    std::error_code ignored;
    // Left before it is removed, so that the folder is not deleted while it is the working one.
    // Unless lay() got as far as entering, there is nothing to go back to.
    if (entered_) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

std::string FileTree::checkNames(const RunInput& input) const {
    // One set for both lists, so that a submitted file cannot overwrite a library file of the same
    // name.
    std::set<std::string> files;
    std::set<std::string> folders;
    for (const std::vector<InputFile>* list : {&input.library, &input.submission}) {
        for (const InputFile& file : *list) {
            if (std::string problem = nameProblem(file.name); !problem.empty()) return problem;
            if (!files.insert(file.name).second) return file.name + " is given twice";
            addFolders(file.name, folders);
        }
    }
    // Waits for both lists, since a file may come before the name that needs it as a folder: "a",
    // then "a/b".
    for (const std::string& name : files) {
        if (folders.count(name) != 0) return name + " is given both as a file and as a folder";
    }
    return "";
}

bool FileTree::write(const InputFile& file) const {
    const std::filesystem::path path = std::filesystem::path(folder_) / file.name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    // Flushed before the stream is judged, as buffered bytes may fail only when they are written
    // out.
    return static_cast<bool>(out.flush());
}

std::string FileTree::lay(const RunInput& input) {
    if (std::string problem = checkNames(input); !problem.empty()) return problem;
    std::error_code error;
    // create_directories gives false for a folder that already exists, so a leftover one has to go
    // first.
    std::filesystem::remove_all(folder_, error);
    if (!std::filesystem::create_directories(folder_, error)) return "cannot make " + folder_;
    for (const std::vector<InputFile>* list : {&input.library, &input.submission}) {
        for (const InputFile& file : *list) {
            if (!write(file)) return "cannot write " + file.name;
        }
    }
    previous_ = std::filesystem::current_path(error).string();
    if (error) return "cannot tell the working folder";
    std::filesystem::current_path(folder_, error);
    if (error) return "cannot work in " + folder_;
    entered_ = true;
    std::set<std::string> tops;
    // The set folds "a/x" and "a/y" into one "a", so that the folder is walked once.
    for (const InputFile& file : input.library) tops.insert(topPart(file.name));
    libraryPaths_.assign(tops.begin(), tops.end());
    for (const InputFile& file : input.submission) submissionPaths_.push_back(file.name);
    return "";
}

}  // namespace krovane::web
