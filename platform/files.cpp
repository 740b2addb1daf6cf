#include "platform/files.h"

#include <vector>

#ifndef _WIN32
#include "mapiemu/host_path.h"
#endif

namespace platform {

namespace {

// Where the C library finds a file the user named in Windows form.
std::string hostPath(const std::string& windowsPath) {
#ifdef _WIN32
    return windowsPath;
#else
    std::vector<char> buffer(windowsPath.size() + 4096);
    DWORD length = MapiEmuHostPath(windowsPath.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return windowsPath;
    return std::string(buffer.data(), length);
#endif
}

}  // namespace

OpenedFile openFile(const std::string& windowsPath, const char* mode) {
    return OpenedFile(std::fopen(hostPath(windowsPath).c_str(), mode));
}

bool removeFile(const std::string& windowsPath) { return std::remove(hostPath(windowsPath).c_str()) == 0; }

}  // namespace platform
