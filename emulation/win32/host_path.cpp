// MapiEmuHostPath and MapiEmuOpenFile: the seam's way to hand a Windows path
// to the C library.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "emulation/core/workstation.h"
#include "mapiemu/host_path.h"

extern "C" DWORD MapiEmuHostPath(LPCSTR windowsPath, LPSTR hostPath, DWORD hostPathSize) {
    if (!windowsPath || !hostPath) return 0;
    std::string host = mapiemu::hostPathOf(windowsPath).string();
    if (host.size() + 1 > hostPathSize) return 0;
    std::memcpy(hostPath, host.c_str(), host.size() + 1);
    return static_cast<DWORD>(host.size());
}

extern "C" FILE* MapiEmuOpenFile(LPCSTR windowsPath, const char* mode) {
    if (!windowsPath || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host = mapiemu::hostPathOf(windowsPath).string();
    struct stat status {};
    // POSIX opens a directory for reading; Windows refuses it.
    if (::stat(host.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    return std::fopen(host.c_str(), mode);
}
