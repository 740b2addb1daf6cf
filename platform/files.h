// Files: the Win32 calls the product makes on files and local memory, and the
// C library's streams opened by a path the user gave in Windows form.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "platform/win32_base.h"

namespace platform {

using ::CloseHandle;
using ::CreateFileA;
using ::DeleteFileA;
using ::LocalAlloc;
using ::LocalFree;
using ::MoveFileExA;
using ::WriteFile;

// A C library stream, closed once.
class OpenedFile {
public:
    OpenedFile() = default;
    explicit OpenedFile(std::FILE* file) : file_(file) {}
    ~OpenedFile() { close(); }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    OpenedFile(OpenedFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
    OpenedFile& operator=(OpenedFile&& other) noexcept {
        if (this != &other) {
            close();
            file_ = std::exchange(other.file_, nullptr);
        }
        return *this;
    }

    std::FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }
    // Whether everything written reached the file; true when nothing is open.
    bool close() {
        std::FILE* file = std::exchange(file_, nullptr);
        return file == nullptr || std::fclose(file) == 0;
    }

private:
    std::FILE* file_ = nullptr;
};

// fopen of a path in Windows form ("C:\Temp\a.inf"), with fopen's modes;
// empty when the file cannot be opened. A directory is no file, as on Windows.
OpenedFile openFile(const std::string& windowsPath, const char* mode);

// A file made for writing that did not exist before; empty, with errno
// EEXIST, when something has the name already.
OpenedFile createNewFile(const std::string& windowsPath);

// remove() of a path in Windows form; true when the file is gone.
bool removeFile(const std::string& windowsPath);

}  // namespace platform
