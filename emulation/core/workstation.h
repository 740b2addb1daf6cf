// The workstation's root directory and the mapping of Windows paths onto it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mapiemu {

// The root chosen with useWorkstationRoot, else $MAPIEMU_ROOT, else
// ~/.local/share/pelmora/workstation. Read at every call, so a test may point
// a process at a new root. The first use of a root makes a fresh workstation
// there (hives, drive C: with the stock mapisvc.inf).
std::filesystem::path workstationRoot();

// Points this process at root without touching its environment, which other
// threads may be reading; an empty path goes back to $MAPIEMU_ROOT.
void useWorkstationRoot(const std::filesystem::path& root);

// The same absolute path, without making anything there.
std::filesystem::path workstationRootPath();

// Makes the fresh workstation in root when it is not there yet; never
// overwrites what exists. True when it made one now.
bool ensureWorkstation(const std::filesystem::path& root);

// "X:\a\b" -> <root>/drive_x/a/b (either separator, drive letter in lower
// case), except Z:, which is the host's "/" as on Wine ("Z:\tmp\a" ->
// /tmp/a). Any other path is made absolute first against the emulated
// process's current directory (process_directory.h), so "/tmp/a" is on the
// current drive, as on Windows. The path is in the ANSI code page, as the A
// functions take it. Below a drive, names match an existing file or folder
// without regard to case, and ".." stops at the drive's root.
std::filesystem::path hostPathOf(const std::string& windowsPath);

// Writes a file atomically: a temporary file beside it, then rename. An
// existing file keeps its permissions; a symbolic link keeps pointing at the
// file it names. On failure errno tells why.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& contents);
// The same for contents made of pieces, written one after another.
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<std::string_view>& pieces);

// Removes the temporary files that writeFileAtomically left beside path in
// processes that are gone (killed while writing). Those of a live process
// stay: it may be writing them now.
void removeLeftoverTemporaries(const std::filesystem::path& path);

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
