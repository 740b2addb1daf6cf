// CreateFileA, WriteFile, CloseHandle and DeleteFileA over host files, with
// the share modes of the handles this process holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "emulation/core/call_log.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

namespace {

struct OpenFile {
    int descriptor = -1;
    DWORD access = 0;
    DWORD share = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

struct FileTable {
    std::mutex mutex;
    std::map<ULONG_PTR, OpenFile> files;
    ULONG_PTR next = 0x1000;
};

FileTable& fileTable() {
    static FileTable table;
    return table;
}

bool wantsRead(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
bool wantsWrite(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

// Whether a new handle with access and share may open a file another
// handle already holds.
bool sharesWith(const OpenFile& held, DWORD access, DWORD share) {
    if (wantsRead(access) && !(held.share & FILE_SHARE_READ)) return false;
    if (wantsWrite(access) && !(held.share & FILE_SHARE_WRITE)) return false;
    if (wantsRead(held.access) && !(share & FILE_SHARE_READ)) return false;
    if (wantsWrite(held.access) && !(share & FILE_SHARE_WRITE)) return false;
    return true;
}

bool isDirectory(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A missing file in an existing folder, or a missing folder on the way.
DWORD missingFileError(const std::filesystem::path& path) {
    return isDirectory(path.parent_path().empty() ? "." : path.parent_path()) ? ERROR_FILE_NOT_FOUND
                                                                             : ERROR_PATH_NOT_FOUND;
}

HANDLE failed(DWORD error) {
    mapiemu::setThreadError(error);
    return INVALID_HANDLE_VALUE;
}

BOOL failedCall(DWORD error) {
    mapiemu::setThreadError(error);
    return FALSE;
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    mapiemu::noteCall("CreateFileA");
    (void)lpSecurityAttributes;
    (void)hTemplateFile;
    if (!lpFileName || dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
        return failed(ERROR_INVALID_PARAMETER);
    if (dwCreationDisposition == TRUNCATE_EXISTING && !wantsWrite(dwDesiredAccess))
        return failed(ERROR_INVALID_PARAMETER);
    if (!*lpFileName) return failed(ERROR_PATH_NOT_FOUND);

    std::filesystem::path path = mapiemu::hostPathOf(lpFileName);
    struct stat status {};
    bool exists = ::stat(path.c_str(), &status) == 0;
    bool truncates = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
    if (exists && S_ISDIR(status.st_mode)) return failed(ERROR_ACCESS_DENIED);
    if (exists && dwCreationDisposition == CREATE_NEW) return failed(ERROR_FILE_EXISTS);
    if (!exists && (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING))
        return failed(missingFileError(path));
    if (!exists && missingFileError(path) == ERROR_PATH_NOT_FOUND) return failed(ERROR_PATH_NOT_FOUND);
    // A read-only file refuses writing to everyone, as the attribute does on Windows.
    if (exists && (wantsWrite(dwDesiredAccess) || truncates) && (status.st_mode & S_IWUSR) == 0)
        return failed(ERROR_ACCESS_DENIED);

    FileTable& table = fileTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    if (exists) {
        for (const auto& held : table.files) {
            if (held.second.device == status.st_dev && held.second.inode == status.st_ino &&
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
    if (dwCreationDisposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
    if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS) flags |= O_CREAT;
    if (truncates) flags |= O_TRUNC;
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int descriptor = ::open(path.c_str(), flags, mode);
    if (descriptor < 0) {
        int failure = errno;
        return failed(failure == ENOENT ? missingFileError(path) : mapiemu::win32ErrorOfErrno(failure));
    }

    OpenFile file;
    file.descriptor = descriptor;
    file.access = dwDesiredAccess;
    file.share = dwShareMode;
    struct stat opened {};
    if (::fstat(descriptor, &opened) == 0) {
        file.device = opened.st_dev;
        file.inode = opened.st_ino;
    }
    ULONG_PTR handle = table.next;
    table.next += 4;
    table.files[handle] = file;
    bool replaced = exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    mapiemu::setThreadError(replaced ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(handle);
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
    mapiemu::noteCall("WriteFile");
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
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
    int descriptor = -1;
    {
        FileTable& table = fileTable();
        std::lock_guard<std::mutex> guard(table.mutex);
        auto found = table.files.find(reinterpret_cast<ULONG_PTR>(hObject));
        if (found == table.files.end()) return failedCall(ERROR_INVALID_HANDLE);
        descriptor = found->second.descriptor;
        table.files.erase(found);
    }
    if (::close(descriptor) != 0 && errno != EINTR) return failedCall(mapiemu::win32ErrorOfErrno(errno));
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    mapiemu::noteCall("DeleteFileA");
    if (!lpFileName) return failedCall(ERROR_INVALID_PARAMETER);
    if (!*lpFileName) return failedCall(ERROR_PATH_NOT_FOUND);

    // A symbolic link goes itself, not what it points to.
    std::filesystem::path path = mapiemu::hostPathOf(lpFileName);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        int failure = errno;
        return failedCall(failure == ENOENT ? missingFileError(path) : mapiemu::win32ErrorOfErrno(failure));
    }
    if (S_ISDIR(status.st_mode)) return failedCall(ERROR_ACCESS_DENIED);
    // The read-only attribute keeps a file from being deleted, even by root.
    if (!S_ISLNK(status.st_mode) && (status.st_mode & S_IWUSR) == 0) return failedCall(ERROR_ACCESS_DENIED);

    FileTable& table = fileTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    for (const auto& held : table.files) {
        if (held.second.device == status.st_dev && held.second.inode == status.st_ino &&
            !(held.second.share & FILE_SHARE_DELETE))
            return failedCall(ERROR_SHARING_VIOLATION);
    }
    if (::unlink(path.c_str()) != 0) return failedCall(mapiemu::win32ErrorOfErrno(errno));
    return TRUE;
}

}  // extern "C"
