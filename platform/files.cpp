#include "platform/files.h"

#include <cerrno>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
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
    // Never the path itself: the C library would take it relative to the
    // host's current directory.
    if (length == 0) return std::string();
    return std::string(buffer.data(), length);
#endif
}

}  // namespace

#ifdef _WIN32

OpenedFile openFile(const std::string& windowsPath, const char* mode) {
    return OpenedFile(std::fopen(windowsPath.c_str(), mode));
}

// The C library of a plain Windows installation knows no "x" mode.
OpenedFile createNewFile(const std::string& windowsPath) {
    HANDLE file =
        CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
        return OpenedFile();
    }
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return OpenedFile();
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (!stream) _close(descriptor);
    return OpenedFile(stream);
}

#else

OpenedFile openFile(const std::string& windowsPath, const char* mode) {
    return OpenedFile(MapiEmuOpenFile(windowsPath.c_str(), mode));
}

OpenedFile createNewFile(const std::string& windowsPath) {
    return OpenedFile(MapiEmuOpenFile(windowsPath.c_str(), "wbx"));
}

#endif

bool removeFile(const std::string& windowsPath) { return std::remove(hostPath(windowsPath).c_str()) == 0; }

}  // namespace platform
