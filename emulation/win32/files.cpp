// CreateFileA, WriteFile, CloseHandle, DeleteFileA and MoveFileExA over host
// files, with the share modes of the handles this process holds, and the
// names Windows refuses or takes for devices.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <mutex>

#include "emulation/core/call_log.h"
#include "emulation/core/faults.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

namespace {

// Carries out Win32 file calls on host descriptors and keeps one process-wide table of open
// handles, which is where share modes are remembered and enforced. CreateFileA checks the name,
// then the file's state, then the handles already held, and enters the new descriptor with its
// device and inode, so a file is recognised by identity and not by spelling. WriteFile and
// CloseHandle go from handle to descriptor through the table; DeleteFileA and MoveFileExA search
// it for holders that forbid removal. One mutex guards the table, and a failing call leaves its
// code in the thread's error.
struct OpenFile {
    int descriptor = -1;
    bool isDevice = false;
    DWORD access = 0;
    DWORD share = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// The mutex covers both the map and the counter. Handle values start at 0x1000 and are not host
// descriptors, so a descriptor is reached by looking the handle up here.
struct FileTable {
    std::mutex mutex;
    std::map<ULONG_PTR, OpenFile> files;
    ULONG_PTR next = 0x1000;
};

// Built on the first call, which C++ makes thread-safe, so callers don't depend on the order in
// which static objects are set up.
FileTable& fileTable() {
    static FileTable table;
    return table;
}

// Just the generic bits count. An access of 0 wants neither reading nor writing: it passes the
// first two tests of sharesWith, and CreateFileA opens it O_RDONLY.
bool wantsRead(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
bool wantsWrite(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

// Whether a new handle with access and share may open a file another
// handle already holds.
bool sharesWith(const OpenFile& held, DWORD access, DWORD share) {
    // The test runs both ways: the held handle must share what the new one wants, and the new one
    // must share what the held one has. With a writer held under FILE_SHARE_READ, a reader that
    // offers only FILE_SHARE_READ fails the fourth test; offering FILE_SHARE_WRITE as well lets it
    // in.
    if (wantsRead(access) && !(held.share & FILE_SHARE_READ)) return false;
    if (wantsWrite(access) && !(held.share & FILE_SHARE_WRITE)) return false;
    if (wantsRead(held.access) && !(share & FILE_SHARE_READ)) return false;
    if (wantsWrite(held.access) && !(share & FILE_SHARE_WRITE)) return false;
    return true;
}

// Characters Windows refuses anywhere in a path, besides those below 0x20.
// A colon is left alone: it names a drive, or a stream on NTFS.
bool isValidWindowsPath(const char* path) {
    // Bytes are read as unsigned: where plain char is signed, a byte from 0x80 up would be
    // negative, count as below 0x20 and be refused.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(path); *c; ++c)
        if (*c < 0x20 || std::strchr("<>\"|?*", *c)) return false;
    return true;
}

// Windows drops the dots and blanks that end a path's last name ("a.txt. "
// is "a.txt"), unless nothing else is left of it ("." and "..").
std::string withoutTrailingDotsAndBlanks(std::string path) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, the start of the path.
    std::string::size_type nameStart = path.find_last_of("\\/") + 1;
    std::string::size_type end = path.find_last_not_of(". ");
    // In "a.txt. " the last character to keep is at 4, so erasing starts at 5. In "dir\.." it is
    // the backslash at 3, before the name's start at 4, so the name stays whole.
    if (end != std::string::npos && end >= nameStart) path.erase(end + 1);
    return path;
}

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9, in any folder and with any
// extension ("nul.txt", "NUL .log"), name a device, not a file.
bool namesDevice(const std::string& path) {
    // The colon counts as a separator here, so "C:nul" is checked as "nul".
    std::string name = path.substr(path.find_last_of("\\/:") + 1);
    std::string base = name.substr(0, name.find('.'));
    // Blanks before the extension go, which turns "NUL " into "NUL". A base of blanks alone
    // becomes empty, as npos + 1 is 0.
    base.erase(base.find_last_not_of(' ') + 1);
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    // "COM1" passes; "COM10" fails on its length and "COM0" on its digit.
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isDirectory(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A missing file in an existing folder, or a missing folder on the way.
DWORD missingFileError(const std::filesystem::path& path) {
    // A bare file name has an empty parent path, which stands for the current folder and is tested
    // as ".".
    return isDirectory(path.parent_path().empty() ? "." : path.parent_path()) ? ERROR_FILE_NOT_FOUND
                                                                             : ERROR_PATH_NOT_FOUND;
}

// For CreateFileA and openDevice, whose failure value is INVALID_HANDLE_VALUE and not null;
// failedCall serves the functions that return BOOL.
HANDLE failed(DWORD error) {
    mapiemu::setThreadError(error);
    return INVALID_HANDLE_VALUE;
}

BOOL failedCall(DWORD error) {
    mapiemu::setThreadError(error);
    return FALSE;
}

// The caller must hold table.mutex. The counter moves on by 4 (0x1000, 0x1004, 0x1008) and does
// not go back when a handle is closed, so a stale handle is not found under a newer file.
ULONG_PTR addHandle(FileTable& table, const OpenFile& file) {
    ULONG_PTR handle = table.next;
    table.next += 4;
    table.files[handle] = file;
    return handle;
}

HANDLE openDevice(DWORD access, DWORD share) {
    // Opened for both directions whatever the caller asked for; the requested access is kept in
    // the entry, and WriteFile refuses by that.
    int descriptor = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return failed(mapiemu::win32ErrorOfErrno(errno));
    OpenFile device;
    device.descriptor = descriptor;
    device.isDevice = true;
    device.access = access;
    device.share = share;
    FileTable& table = fileTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    mapiemu::setThreadError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(addHandle(table, device));
}

// Whether a handle of this process holds the file without letting it be
// deleted or renamed.
bool isHeldAgainstDeletion(FileTable& table, const struct stat& status) {
    // The caller must hold table.mutex, and keep it until the file is removed or renamed, or a new
    // handle could slip in after the search. Devices are passed over because their entries carry
    // no file identity.
    for (const auto& held : table.files) {
        if (!held.second.isDevice && held.second.device == status.st_dev && held.second.inode == status.st_ino &&
            !(held.second.share & FILE_SHARE_DELETE))
            return true;
    }
    return false;
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    mapiemu::noteCall("CreateFileA");
    (void)lpSecurityAttributes;
    (void)hTemplateFile;
    // The valid dispositions are consecutive, from CREATE_NEW to TRUNCATE_EXISTING, so a range
    // check covers them.
    if (!lpFileName || dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
        return failed(ERROR_INVALID_PARAMETER);
    if (dwCreationDisposition == TRUNCATE_EXISTING && !wantsWrite(dwDesiredAccess))
        return failed(ERROR_INVALID_PARAMETER);
    if (!*lpFileName) return failed(ERROR_PATH_NOT_FOUND);
    if (!isValidWindowsPath(lpFileName)) return failed(ERROR_INVALID_NAME);

    // Trimming comes before the device test, so that "nul. " is still recognised as a device.
    std::string windowsPath = withoutTrailingDotsAndBlanks(lpFileName);
    // A device takes whatever is written to it, and the folder stays empty:
    // no port or printer is attached to this workstation.
    if (namesDevice(windowsPath)) return openDevice(dwDesiredAccess, dwShareMode);

    std::filesystem::path path = mapiemu::hostPathOf(windowsPath);
    struct stat status {};
    bool exists = ::stat(path.c_str(), &status) == 0;
    // Both dispositions empty an existing file, so they need it writable even when the caller
    // asked for no write access.
    bool truncates = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
    if (exists && S_ISDIR(status.st_mode)) return failed(ERROR_ACCESS_DENIED);
    if (exists && dwCreationDisposition == CREATE_NEW) return failed(ERROR_FILE_EXISTS);
    if (!exists && (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING))
        return failed(missingFileError(path));
    // CREATE_NEW, CREATE_ALWAYS and OPEN_ALWAYS are left for a missing file. They may create the
    // file but not its folder.
    if (!exists && missingFileError(path) == ERROR_PATH_NOT_FOUND) return failed(ERROR_PATH_NOT_FOUND);
    // A read-only file refuses writing to everyone, as the attribute does on Windows.
    if (exists && (wantsWrite(dwDesiredAccess) || truncates) && (status.st_mode & S_IWUSR) == 0)
        return failed(ERROR_ACCESS_DENIED);

    // Held from the share check until the handle is entered. Otherwise two threads could both pass
    // the check and then open the file with modes that exclude each other.
    FileTable& table = fileTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    if (exists) {
        // This has to come before open, because O_TRUNC would already have emptied a file that
        // another handle protects.
        for (const auto& held : table.files) {
            if (!held.second.isDevice && held.second.device == status.st_dev && held.second.inode == status.st_ino &&
                !sharesWith(held.second, dwDesiredAccess, dwShareMode))
                return failed(ERROR_SHARING_VIOLATION);
        }
    }

    int flags = O_CLOEXEC;
    if (wantsRead(dwDesiredAccess) && wantsWrite(dwDesiredAccess))
        flags |= O_RDWR;
    else if (wantsWrite(dwDesiredAccess))
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // O_EXCL makes open itself fail if the file has appeared since the stat above.
    if (dwCreationDisposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
    if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS) flags |= O_CREAT;
    if (truncates) flags |= O_TRUNC;
    // The mode matters just when open creates the file, and the process's umask still narrows it.
    // A new 0444 file can be written through this descriptor, since the mode binds later opens.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int descriptor = ::open(path.c_str(), flags, mode);
    if (descriptor < 0) {
        // errno is saved first, because missingFileError calls stat, which can overwrite it.
        int failure = errno;
        return failed(failure == ENOENT ? missingFileError(path) : mapiemu::win32ErrorOfErrno(failure));
    }

    OpenFile file;
    file.descriptor = descriptor;
    file.access = dwDesiredAccess;
    file.share = dwShareMode;
    // The identity comes from the open descriptor: a file just created had none at the earlier
    // stat.
    struct stat opened {};
    if (::fstat(descriptor, &opened) == 0) {
        file.device = opened.st_dev;
        file.inode = opened.st_ino;
    }
    ULONG_PTR handle = addHandle(table, file);
    // The call succeeds in either case; ERROR_ALREADY_EXISTS beside a valid handle tells the
    // caller that the file was there before.
    bool replaced = exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    mapiemu::setThreadError(replaced ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(handle);
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
    mapiemu::noteCall("WriteFile");
    // Cleared before any check, so a failing call does not leave an old count behind.
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    // A planned failure stands for a full disk or a failing device; its
    // HRESULT carries the Win32 error (0x80070070 is ERROR_DISK_FULL).
    HRESULT planned = mapiemu::plannedFault("WriteFile");
    // The low 16 bits are the Win32 code: 0x80070070 gives 0x70, which is 112.
    if (FAILED(planned)) return failedCall(static_cast<DWORD>(planned) & 0xFFFFu);
    // The entry is copied so that the mutex is free during the write, and a slow write does not
    // hold up calls on other files.
    OpenFile file;
    {
        FileTable& table = fileTable();
        std::lock_guard<std::mutex> guard(table.mutex);
        auto found = table.files.find(reinterpret_cast<ULONG_PTR>(hFile));
        if (found == table.files.end()) return failedCall(ERROR_INVALID_HANDLE);
        file = found->second;
    }
    // No handle here is opened for overlapped writing, and the count is then required.
    if (lpOverlapped || !lpNumberOfBytesWritten || (!lpBuffer && nNumberOfBytesToWrite))
        return failedCall(ERROR_INVALID_PARAMETER);
    if (!wantsWrite(file.access)) return failedCall(ERROR_ACCESS_DENIED);

    const char* next = static_cast<const char*>(lpBuffer);
    DWORD remaining = nNumberOfBytesToWrite;
    // write may take fewer bytes than asked: of 10 it may take 6, and the next round sends the
    // other 4. After an error the count still tells how many bytes went out. A request for 0 bytes
    // skips the loop and succeeds.
    while (remaining > 0) {
        ssize_t count = ::write(file.descriptor, next, remaining);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return failedCall(mapiemu::win32ErrorOfErrno(errno));
        next += count;
        remaining -= static_cast<DWORD>(count);
        *lpNumberOfBytesWritten += static_cast<DWORD>(count);
    }
    mapiemu::setThreadError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    mapiemu::noteCall("CloseHandle");
    // The entry is removed under the mutex and the descriptor closed after it. A second close of
    // the same handle finds nothing and gets ERROR_INVALID_HANDLE.
    int descriptor = -1;
    {
        FileTable& table = fileTable();
        std::lock_guard<std::mutex> guard(table.mutex);
        auto found = table.files.find(reinterpret_cast<ULONG_PTR>(hObject));
        if (found == table.files.end()) return failedCall(ERROR_INVALID_HANDLE);
        descriptor = found->second.descriptor;
        table.files.erase(found);
    }
    // On Linux the descriptor is already released when close reports EINTR, so this counts as
    // closed; a retry could hit a descriptor that another thread has just been given.
    if (::close(descriptor) != 0 && errno != EINTR) return failedCall(mapiemu::win32ErrorOfErrno(errno));
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    mapiemu::noteCall("DeleteFileA");
    if (!lpFileName) return failedCall(ERROR_INVALID_PARAMETER);
    if (!*lpFileName) return failedCall(ERROR_PATH_NOT_FOUND);
    if (!isValidWindowsPath(lpFileName)) return failedCall(ERROR_INVALID_NAME);
    std::string windowsPath = withoutTrailingDotsAndBlanks(lpFileName);
    if (namesDevice(windowsPath)) return failedCall(ERROR_ACCESS_DENIED);

    // A symbolic link goes itself, not what it points to.
    std::filesystem::path path = mapiemu::hostPathOf(windowsPath);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        int failure = errno;
        return failedCall(failure == ENOENT ? missingFileError(path) : mapiemu::win32ErrorOfErrno(failure));
    }
    if (S_ISDIR(status.st_mode)) return failedCall(ERROR_ACCESS_DENIED);
    // The read-only attribute keeps a file from being deleted, even by root.
    if (!S_ISLNK(status.st_mode) && (status.st_mode & S_IWUSR) == 0) return failedCall(ERROR_ACCESS_DENIED);

    // Held across the search and the unlink, so that CreateFileA cannot enter a handle between
    // them.
    FileTable& table = fileTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    if (isHeldAgainstDeletion(table, status)) return failedCall(ERROR_SHARING_VIOLATION);
    if (::unlink(path.c_str()) != 0) return failedCall(mapiemu::win32ErrorOfErrno(errno));
    return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    mapiemu::noteCall("MoveFileExA");
    constexpr DWORD kKnownFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    // Any flag outside the three known ones is refused, not ignored.
    if (!lpExistingFileName || !lpNewFileName || (dwFlags & ~kKnownFlags)) return failedCall(ERROR_INVALID_PARAMETER);
    if (!*lpExistingFileName || !*lpNewFileName) return failedCall(ERROR_PATH_NOT_FOUND);
    if (!isValidWindowsPath(lpExistingFileName) || !isValidWindowsPath(lpNewFileName))
        return failedCall(ERROR_INVALID_NAME);
    std::string existingName = withoutTrailingDotsAndBlanks(lpExistingFileName);
    std::string newName = withoutTrailingDotsAndBlanks(lpNewFileName);
    if (namesDevice(existingName) || namesDevice(newName)) return failedCall(ERROR_ACCESS_DENIED);

    std::filesystem::path from = mapiemu::hostPathOf(existingName);
    std::filesystem::path to = mapiemu::hostPathOf(newName);
    struct stat source {};
    // lstat looks at a symbolic link itself, which matches rename: the link moves, not its target.
    if (::lstat(from.c_str(), &source) != 0) {
        int failure = errno;
        return failedCall(failure == ENOENT ? missingFileError(from) : mapiemu::win32ErrorOfErrno(failure));
    }
    struct stat target {};
    bool targetExists = ::lstat(to.c_str(), &target) == 0;
    if (!targetExists && missingFileError(to) == ERROR_PATH_NOT_FOUND) return failedCall(ERROR_PATH_NOT_FOUND);
    // Both names can lead to one file. That is no replacement, so it needs no
    // MOVEFILE_REPLACE_EXISTING and skips the checks on the target.
    bool sameFile = targetExists && target.st_dev == source.st_dev && target.st_ino == source.st_ino;
    if (targetExists && !sameFile) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return failedCall(ERROR_ALREADY_EXISTS);
        // Neither a folder nor a read-only file is replaced.
        if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode)) return failedCall(ERROR_ACCESS_DENIED);
        if (!S_ISLNK(target.st_mode) && (target.st_mode & S_IWUSR) == 0) return failedCall(ERROR_ACCESS_DENIED);
    }

    FileTable& table = fileTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    // Moving takes the name away from the source and the old file away from the target, so holders
    // of either must have given FILE_SHARE_DELETE.
    if (isHeldAgainstDeletion(table, source) || (targetExists && !sameFile && isHeldAgainstDeletion(table, target)))
        return failedCall(ERROR_SHARING_VIOLATION);
    // rename puts the source in the target's place in one step, so the new name does not go
    // missing in between.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        int failure = errno;
        return failedCall(failure == EXDEV ? ERROR_NOT_SAME_DEVICE : mapiemu::win32ErrorOfErrno(failure));
    }
    mapiemu::setThreadError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
