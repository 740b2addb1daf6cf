/*
 * Duplicates an entry identifier into a MAPI buffer of its own, setting the outputs only after the
 * allocation has succeeded.
 */
#include "mapihelpers/entry_id_copy.h"

#include <cstring>

#include "common/mapi_owners.h"

HRESULT HrCopyEntryId(const SBinary& source, ULONG* count, LPENTRYID* entryId) {
    MapiBuffer<ENTRYID> copy;
    if (FAILED(MAPIAllocateBuffer(source.cb, reinterpret_cast<LPVOID*>(copy.put())))) return E_OUTOFMEMORY;
    std::memcpy(copy.get(), source.lpb, source.cb);
    *count = source.cb;
    *entryId = copy.release();
    return S_OK;
}
