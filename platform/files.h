// CreateFileA, WriteFile, CloseHandle, DeleteFileA, LocalAlloc, LocalFree,
// and the host path of a Windows path for the C library's own file calls.
#pragma once

#include <string>

#include "platform/win32_base.h"

namespace platform {

// The path to hand to fopen and friends for a path the user gave in Windows
// form. The identity on Windows.
std::string hostPath(const std::string& windowsPath);

}  // namespace platform
