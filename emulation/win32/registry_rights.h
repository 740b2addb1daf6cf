// The emulated registry's access control, which no Win32 function of the
// product changes: an administrator marks a key as denying write access
// ("mapiemu reg deny-write") and the mark holds for every process.
#pragma once

#include "mapiemu/win32.h"

namespace mapiemu {

// Marks (or unmarks) the key subKey below root, a key handle. The key must
// exist. ERROR_SUCCESS or the registry's error code.
LSTATUS setKeyWriteDenied(HKEY root, LPCSTR subKey, bool denied);

}  // namespace mapiemu
