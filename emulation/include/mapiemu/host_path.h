// The emulation's answer to a question Windows never needs asked: where the C
// library finds a file named by a Windows path. For the seam's own
// implementation (platform/files.cpp) and the tests; product code opens files
// through platform/files.h.
#pragma once

#include <cstdio>

#include "mapiemu/win32.h"

#if defined(PELMORA_PRODUCT) && !defined(PELMORA_PLATFORM_IMPLEMENTATION)
#error "product code opens files through platform/files.h"
#endif

extern "C" {

// Where a Windows path of this workstation lies on the host: "X:\a\b" maps to
// <root>/drive_x/a/b (either separator), an absolute POSIX path stays as it is,
// anything else is relative to the process's current directory.
// Returns the length written (without the NUL), or 0 when it does not fit.
DWORD MapiEmuHostPath(LPCSTR windowsPath, LPSTR hostPath, DWORD hostPathSize);

// fopen of a Windows path of this workstation, failing as the Windows C
// library does where POSIX differs: a directory is no file (EACCES). The mode
// may end in "x": the file must not exist yet (EEXIST).
FILE* MapiEmuOpenFile(LPCSTR windowsPath, const char* mode);

}  // extern "C"
