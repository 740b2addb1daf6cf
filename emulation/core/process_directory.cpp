/*
 * Keeps one current directory for the process and resolves Windows paths against it as plain text,
 * without asking the disk whether they exist. The directory is derived from the host's on first
 * use and again when the workstation root changes. A mutex guards it, and absoluteWindowsPath
 * works on a copy. The stored text must start with a drive letter and colon, since the resolver
 * splits it at that point.
 */
#include "emulation/core/process_directory.h"

#include <mutex>
#include <vector>

#include "emulation/core/workstation.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

bool isDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char upperDriveLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Where the process starts: the drive folder of this workstation that the
// host's current directory lies in, else the root of C:.
std::string initialDirectory(const fs::path& root) {
    std::error_code error;
    fs::path current = fs::current_path(error);
    fs::path canonicalRoot = fs::weakly_canonical(root, error);
    if (error) return "C:\\";
    fs::path relative = current.lexically_relative(canonicalRoot);
    // An empty result means no relative path exists, and a leading ".." means the host's directory
    // lies outside the root.
    if (relative.empty() || *relative.begin() == "..") return "C:\\";
    std::string drive = relative.begin()->string();
    // With root /w, the host directory /w/drive_c/Users/Me gives C:\Users\Me, while /w itself
    // yields "." and so falls back to C:\.
    if (drive.size() != 7 || drive.compare(0, 6, "drive_") != 0 || !isDriveLetter(drive[6])) return "C:\\";
    std::string path = std::string(1, upperDriveLetter(drive[6])) + ":";
    auto name = relative.begin();
    for (++name; name != relative.end(); ++name)
        if (!name->empty() && *name != ".") path += "\\" + name->string();
    return path.size() == 2 ? path + "\\" : path;
}

// One directory per workstation root: a process pointed at another root
// starts afresh there.
struct DirectoryState {
    std::mutex lock;
    fs::path root;
    std::string directory;
};

DirectoryState& state() {
    static DirectoryState directoryState;
    return directoryState;
}

std::string& directoryOfCurrentRoot(DirectoryState& current) {
    fs::path root = workstationRootPath();
    // An empty directory marks a state not filled yet. A changed root discards what was set under
    // the old one.
    if (current.root != root || current.directory.empty()) {
        current.root = root;
        current.directory = initialDirectory(root);
    }
    return current.directory;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string currentDirectory() {
    DirectoryState& current = state();
    std::lock_guard<std::mutex> guard(current.lock);
    return directoryOfCurrentRoot(current);
}

void setCurrentDirectory(const std::string& absolutePath) {
    DirectoryState& current = state();
    std::lock_guard<std::mutex> guard(current.lock);
    // Going through directoryOfCurrentRoot first stores the present root. Otherwise the next read
    // could see a root change and overwrite the new directory.
    directoryOfCurrentRoot(current) = absolutePath;
}

std::string absoluteWindowsPath(const std::string& path) {
    std::string directory = currentDirectory();
    char drive = directory[0];
    std::string rest;  // below the drive's root
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') {
        char named = upperDriveLetter(path[0]);
        std::string after = path.substr(2);
        // From C:\Users\Me, "C:a" becomes C:\Users\Me\a but "D:a" becomes D:\a, because only one
        // directory is remembered, not one per drive.
        if (!after.empty() && isSeparator(after[0]))
            rest = after;
        else if (named == drive)
            rest = directory.substr(2) + "\\" + after;
        else
            rest = after;
        drive = named;
    } else if (!path.empty() && isSeparator(path[0])) {
        rest = path;
    } else {
        rest = directory.substr(2) + "\\" + path;
    }

    std::vector<std::string> names;
    std::string name;
    // Runs one step past the end so that the last name is closed without a trailing separator.
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isSeparator(rest[i])) {
            name += rest[i];
            continue;
        }
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        name.clear();
    }
    std::string absolute = std::string(1, drive) + ":";
    for (const std::string& each : names) absolute += "\\" + each;
    return names.empty() ? absolute + "\\" : absolute;
}

}  // namespace mapiemu
