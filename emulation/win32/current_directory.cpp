// GetCurrentDirectoryA and SetCurrentDirectoryA: the process's own current
// directory, shown as a drive path when it lies on a drive of the workstation.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "emulation/core/call_log.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

namespace fs = std::filesystem;

namespace {

// <root>/drive_x/a/b is "X:\a\b"; any other directory its POSIX path.
std::string windowsFormOf(const fs::path& directory) {
    std::error_code error;
    fs::path root = fs::weakly_canonical(mapiemu::workstationRoot(), error);
    if (error) return directory.string();
    fs::path relative = directory.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return directory.string();
    std::string drive = relative.begin()->string();
    if (drive.size() != 7 || drive.compare(0, 6, "drive_") != 0 || drive[6] < 'a' || drive[6] > 'z')
        return directory.string();
    std::string path(1, static_cast<char>(drive[6] - 'a' + 'A'));
    path += ":";
    auto name = relative.begin();
    for (++name; name != relative.end(); ++name)
        if (!name->empty() && *name != ".") path += "\\" + name->string();
    return path.size() == 2 ? path + "\\" : path;
}

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

extern "C" {

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    mapiemu::noteCall("GetCurrentDirectoryA");
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (error) {
        mapiemu::setThreadError(mapiemu::win32ErrorOfErrno(error.value()));
        return 0;
    }
    std::string path = mapiemu::ansiOfUtf8(windowsFormOf(current));
    // Too small a buffer gets the size it needs, NUL included.
    if (!lpBuffer || nBufferLength < path.size() + 1) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    mapiemu::noteCall("SetCurrentDirectoryA");
    if (!lpPathName || !*lpPathName) {
        mapiemu::setThreadError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    fs::path path = mapiemu::hostPathOf(lpPathName);
    if (::chdir(path.c_str()) == 0) return TRUE;
    int failure = errno;
    std::error_code error;
    DWORD code = mapiemu::win32ErrorOfErrno(failure);
    if (fs::exists(path, error) && !isDirectory(path))
        code = ERROR_DIRECTORY;
    else if (failure == ENOENT || failure == ENOTDIR)
        code = isDirectory(path.parent_path().empty() ? "." : path.parent_path()) ? ERROR_FILE_NOT_FOUND
                                                                                  : ERROR_PATH_NOT_FOUND;
    mapiemu::setThreadError(code);
    return FALSE;
}

}  // extern "C"
