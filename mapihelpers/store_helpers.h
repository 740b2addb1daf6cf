// Finding a message store in the store table of a MAPI session: the default
// store's entry identifier, and the Exchange private store opened by provider.
#pragma once

#include "platform/mapi.h"

// The helpers' not-found result: no store (or folder) matches. Not a MAPI code.
constexpr HRESULT STORE_NOT_FOUND = static_cast<HRESULT>(0x800B0001);

// The entry identifier of the session's default store, in a new MAPI buffer
// the caller frees with MAPIFreeBuffer; 0 and no buffer unless S_OK.
// S_OK, E_FAIL, E_OUTOFMEMORY or STORE_NOT_FOUND (empty store table).
[[nodiscard]] HRESULT HrMAPIFindDefaultMsgStore(LPMAPISESSION session, ULONG* entryIdSize, LPENTRYID* entryId);

// Opens the first store whose PR_MDB_PROVIDER is the 16 bytes of providerUid;
// the caller owns and releases it. S_OK, E_FAIL or STORE_NOT_FOUND.
[[nodiscard]] HRESULT HrOpenExchangePrivateStore(LPMAPISESSION session, const MAPIUID* providerUid, LPMDB* store);
