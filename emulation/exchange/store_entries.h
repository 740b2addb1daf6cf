// Opening what an entry identifier of a store names (IMsgStore::OpenEntry,
// IMAPIFolder::OpenEntry, IMAPISession::OpenEntry all come here).
#pragma once

#include <memory>
#include <string>

#include "emulation/exchange/logon_context.h"

namespace mapiemu {

struct StoreAccess {
    StoreLocation store;
    bool writable = false;  // opened with MDB_WRITE or MAPI_BEST_ACCESS
};

// An empty identifier opens the store's root folder. `failure` explains a
// failed result for GetLastError.
HRESULT openStoreEntry(const std::shared_ptr<LogonContext>& context, const StoreAccess& access, ULONG cbEntryID,
                       LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk,
                       std::string& failure);

// Whether the caller asked for a folder's (or a message's) interface.
bool isFolderInterface(LPCIID lpInterface);
bool isMessageInterface(LPCIID lpInterface);

}  // namespace mapiemu
