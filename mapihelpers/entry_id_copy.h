// An entry identifier out of a property value, as the helpers hand one out.
#pragma once

#include "platform/mapi.h"

// A copy of the identifier's bytes in a new MAPI buffer that the caller frees
// with MAPIFreeBuffer, with its byte count. S_OK, or E_OUTOFMEMORY with 0 and
// no buffer.
[[nodiscard]] HRESULT HrCopyEntryId(const SBinary& source, ULONG* count, LPENTRYID* entryId);
