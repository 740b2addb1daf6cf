// MapiEmuHostPath: the seam's way to hand a Windows path to the C library.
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
