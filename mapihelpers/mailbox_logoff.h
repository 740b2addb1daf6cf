// Logging off a message store and letting it go.
#pragma once

#include "platform/mapi.h"

// Logs off the store in *storeSlot without waiting, then releases it and
// empties the slot. A null slot, or one holding nothing, is S_OK. After a
// failed logoff the store stays in the slot; the result is StoreLogoff's.
HRESULT HrMailboxLogoff(LPMDB* storeSlot);
