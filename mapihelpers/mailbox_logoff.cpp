#include "mapihelpers/mailbox_logoff.h"

HRESULT HrMailboxLogoff(MapiObject<IMsgStore>& store) {
    if (!store) return S_OK;

    ULONG logoffFlags = LOGOFF_NO_WAIT;
    HRESULT result = store->StoreLogoff(&logoffFlags);
    if (FAILED(result)) return result;
    UlRelease(store.release());  // as MAPI documents the logoff's release
    return result;
}

HRESULT HrMailboxLogoff(LPMDB* storeSlot) {
    if (!storeSlot) return S_OK;
    // The owner only lends its release; the slot keeps what it still holds.
    MapiObject<IMsgStore> store(*storeSlot);
    HRESULT result = HrMailboxLogoff(store);
    *storeSlot = store.release();
    return result;
}
