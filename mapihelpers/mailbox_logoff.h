// Logging off a message store and letting it go.
#pragma once

#include "common/mapi_owners.h"
#include "platform/mapi.h"

// Logs off the store in *storeSlot without waiting, then releases it and
// empties the slot. A null slot, or one holding nothing, is S_OK. After a
// failed logoff the store stays in the slot; the result is StoreLogoff's.
[[nodiscard]] HRESULT HrMailboxLogoff(LPMDB* storeSlot);

// The same for a store its owner holds.
[[nodiscard]] HRESULT HrMailboxLogoff(MapiObject<IMsgStore>& store);
