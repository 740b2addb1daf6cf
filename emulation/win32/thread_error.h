// The calling thread's last-error code, as GetLastError answers it. The
// emulation's own functions set it here without counting a SetLastError call.
#pragma once

#include "mapiemu/win32.h"

namespace mapiemu {

void setThreadError(DWORD code);
DWORD threadError();

// The Win32 error of a failed host file call (errno).
DWORD win32ErrorOfErrno(int error);

}  // namespace mapiemu
