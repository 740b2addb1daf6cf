#include "platform/files.h"

#include <vector>

namespace platform {

#ifdef _WIN32

std::string hostPath(const std::string& windowsPath) { return windowsPath; }

#else

std::string hostPath(const std::string& windowsPath) {
    std::vector<char> buffer(windowsPath.size() + 4096);
    DWORD length = MapiEmuHostPath(windowsPath.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return windowsPath;
    return std::string(buffer.data(), length);
}

#endif

}  // namespace platform
