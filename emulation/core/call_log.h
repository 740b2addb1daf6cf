// Every emulated entry point, MAPI or Win32, notes itself here on entry; the
// MAPI ones do so through plannedFault.
#pragma once

namespace mapiemu {

void noteCall(const char* call);

}  // namespace mapiemu
