// MAPIInitialize and MAPIUninitialize count per process; the MAPI calls
// that need an initialised subsystem ask here.
#pragma once

namespace mapiemu {

bool isMapiInitialized();

}  // namespace mapiemu
