#include "mapihelpers/mailbox_logoff.h"

HRESULT HrMailboxLogoff(LPMDB* storeSlot) {
    if (!storeSlot || !*storeSlot) return S_OK;

    ULONG logoffFlags = LOGOFF_NO_WAIT;
    HRESULT result = (*storeSlot)->StoreLogoff(&logoffFlags);
    if (FAILED(result)) return result;
    UlRelease(*storeSlot);
    *storeSlot = nullptr;
    return result;
}
