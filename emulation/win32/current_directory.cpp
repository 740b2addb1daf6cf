// GetCurrentDirectoryA and SetCurrentDirectoryA: the emulated process's own
// current directory (emulation/core/process_directory.h), a Windows path;
// the host's current directory stays as it is.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulation/core/call_log.h"
#include "emulation/core/process_directory.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "C:\users\me" as the folders are spelt: the host path's last names are
// the Windows path's names, each matched without regard to case.
std::string spelledAsOnDisk(const std::string& absolute, const fs::path& host) {
    size_t names = 0;
    for (size_t i = 3; i <= absolute.size(); ++i)
        if (i == absolute.size() || absolute[i] == '\\') names += i > 3 ? 1 : 0;
    std::vector<std::string> spelled;
    fs::path rest = host;
    for (size_t i = 0; i < names && rest.has_filename(); ++i, rest = rest.parent_path())
        spelled.insert(spelled.begin(), rest.filename().string());
    std::string path = absolute.substr(0, 2);
    for (const std::string& name : spelled) path += "\\" + name;
    return spelled.empty() ? path + "\\" : path;
}

}  // namespace

extern "C" {

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    mapiemu::noteCall("GetCurrentDirectoryA");
    std::string path = mapiemu::ansiOfUtf8(mapiemu::currentDirectory());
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
    std::string absolute = mapiemu::absoluteWindowsPath(mapiemu::utf8OfAnsi(lpPathName));
    fs::path host = mapiemu::hostPathOf(mapiemu::ansiOfUtf8(absolute));
    if (isDirectory(host)) {
        mapiemu::setCurrentDirectory(spelledAsOnDisk(absolute, host));
        return TRUE;
    }
    std::error_code error;
    DWORD code = ERROR_PATH_NOT_FOUND;
    if (fs::exists(host, error))
        code = ERROR_DIRECTORY;
    else if (isDirectory(host.parent_path()))
        code = ERROR_FILE_NOT_FOUND;
    mapiemu::setThreadError(code);
    return FALSE;
}

}  // extern "C"
