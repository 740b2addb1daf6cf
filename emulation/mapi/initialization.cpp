#include "emulation/mapi/initialization.h"

#include <atomic>

#include "emulation/core/call_log.h"
#include "emulation/core/faults.h"
#include "emulation/exchange/transport.h"

namespace mapiemu {

namespace {

std::atomic<long> initializations{0};

constexpr ULONG kInitializeFlags = MAPI_MULTITHREAD_NOTIFICATIONS | MAPI_NO_COINIT | MAPI_NT_SERVICE;

}  // namespace

bool isMapiInitialized() { return initializations > 0; }

}  // namespace mapiemu

extern "C" {

HRESULT WINAPI MAPIInitialize(LPVOID lpMapiInit) {
    HRESULT planned = mapiemu::plannedFault("MAPIInitialize");
    if (FAILED(planned)) return planned;
    if (lpMapiInit) {
        const auto* record = static_cast<const MAPIINIT_0*>(lpMapiInit);
        if (record->ulVersion > MAPI_INIT_VERSION) return MAPI_E_VERSION;
        if (record->ulFlags & ~mapiemu::kInitializeFlags) return MAPI_E_UNKNOWN_FLAGS;
    }
    ++mapiemu::initializations;
    // The first process to start MAPI after a sender died delivers for it.
    mapiemu::completeUnfinishedSubmissions();
    return planned;
}

void WINAPI MAPIUninitialize(void) {
    mapiemu::noteCall("MAPIUninitialize");
    long current = mapiemu::initializations;
    // One more uninitialize than initializations changes nothing.
    while (current > 0 && !mapiemu::initializations.compare_exchange_weak(current, current - 1)) {
    }
}

}  // extern "C"
