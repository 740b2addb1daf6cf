// The workstation's root directory and the mapping of Windows paths onto it.
#pragma once

#include <filesystem>
#include <string>

namespace mapiemu {

// $MAPIEMU_ROOT, or ~/.local/share/pelmora/workstation. Read at every call, so
// a test may point a process at a new root. The first use of a root makes a
// fresh workstation there (hives, drive C: with the stock mapisvc.inf).
std::filesystem::path workstationRoot();

// Makes the fresh workstation in root when it is not there yet; never
// overwrites what exists.
void ensureWorkstation(const std::filesystem::path& root);

// "X:\a\b" -> <root>/drive_x/a/b (either separator, drive letter in lower
// case); an absolute POSIX path unchanged; anything else as given (relative to
// the current directory).
std::filesystem::path hostPathOf(const std::string& windowsPath);

// Writes a file atomically: a temporary file beside it, then rename.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& contents);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::string& contents);

// An exclusive advisory lock on "<path>.lock" for the lifetime of the object,
// so two processes never lose each other's read-modify-write.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int descriptor_ = -1;
};

}  // namespace mapiemu
