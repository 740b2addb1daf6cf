// GetPrivateProfileStringA and WritePrivateProfileStringA over the host
// files of the workstation's drives.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "emulation/core/call_log.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/ini_document.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

using namespace mapiemu;

namespace {

// A bare file name lies in the Windows directory; no name at all is WIN.INI.
std::filesystem::path iniFilePath(LPCSTR fileName) {
    std::string name = fileName ? fileName : "win.ini";
    if (name.find_first_of("\\/:") == std::string::npos) name = "C:\\Windows\\" + name;
    return hostPathOf(name);
}

// The value, cut to size - 1 characters and a NUL.
DWORD copyText(const std::string& text, LPSTR buffer, DWORD size) {
    DWORD length = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

// Each name with its NUL and one more NUL at the end; when they do not all
// fit, the last one that does is cut and followed by two NULs, and the
// result is size - 2.
DWORD copyNameList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string list;
    for (const std::string& name : names) list += name + '\0';
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty() && size >= 2) buffer[1] = '\0';
        return static_cast<DWORD>(list.empty() ? 0 : list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

std::string defaultText(LPCSTR lpDefault) {
    std::string text = lpDefault ? lpDefault : "";
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool isReadOnlyFile(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    return (status.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Writers in this process take turns, so neither loses the other's change.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
    noteCall("GetPrivateProfileStringA");
    if (!lpReturnedString || nSize == 0) {
        setThreadError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    bool fileRead = readWholeFile(iniFilePath(lpFileName), text);
    IniDocument document(text);
    setThreadError(fileRead ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);

    if (!lpAppName) return copyNameList(document.sectionNames(), lpReturnedString, nSize);
    if (!lpKeyName) {
        std::vector<std::string> keys;
        if (document.keyNames(lpAppName, keys)) return copyNameList(keys, lpReturnedString, nSize);
    } else {
        std::string value;
        if (document.value(lpAppName, lpKeyName, value)) return copyText(value, lpReturnedString, nSize);
    }
    setThreadError(ERROR_FILE_NOT_FOUND);
    return copyText(defaultText(lpDefault), lpReturnedString, nSize);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
    noteCall("WritePrivateProfileStringA");
    // All null asks to flush the cache, which the emulation does not keep;
    // the documented answer to a flush is zero.
    if (!lpAppName && !lpKeyName && !lpString) return FALSE;
    if (!lpAppName) {
        setThreadError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::filesystem::path path = iniFilePath(lpFileName);
    std::lock_guard<std::mutex> guard(writeMutex());
    std::error_code error;
    bool exists = std::filesystem::exists(path, error);
    std::string before;
    if (exists && !readWholeFile(path, before)) {
        setThreadError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!exists && !std::filesystem::is_directory(path.parent_path().empty() ? "." : path.parent_path(), error)) {
        setThreadError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }

    IniDocument document(before);
    if (!lpKeyName)
        document.removeSection(lpAppName);
    else if (!lpString)
        document.removeKey(lpAppName, lpKeyName);
    else
        document.setValue(lpAppName, lpKeyName, lpString);
    std::string after = document.text();
    if (after == before) {
        setThreadError(ERROR_SUCCESS);
        return TRUE;
    }
    // Replacing the file by rename would pass over its read-only mode.
    if (isReadOnlyFile(path)) {
        setThreadError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!writeFileAtomically(path, after)) {
        setThreadError(win32ErrorOfErrno(errno));
        return FALSE;
    }
    setThreadError(ERROR_SUCCESS);
    return TRUE;
}

}  // extern "C"
