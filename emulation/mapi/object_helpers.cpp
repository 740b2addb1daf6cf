// HrGetOneProp and UlRelease, the MAPI32 conveniences over one object.
#include "emulation/core/call_log.h"
#include "emulation/core/faults.h"

extern "C" {

HRESULT WINAPI HrGetOneProp(LPMAPIPROP lpMapiProp, ULONG ulPropTag, LPSPropValue* lppProp) {
    HRESULT planned = mapiemu::plannedFault("HrGetOneProp");
    if (FAILED(planned)) return planned;
    if (!lpMapiProp || !lppProp) return MAPI_E_INVALID_PARAMETER;
    *lppProp = nullptr;
    SPropTagArray tags{1, {ulPropTag}};
    ULONG count = 0;
    LPSPropValue value = nullptr;
    HRESULT result = lpMapiProp->GetProps(&tags, 0, &count, &value);
    if (FAILED(result)) return result;
    if (!value || count != 1) {
        MAPIFreeBuffer(value);
        return MAPI_E_NOT_FOUND;
    }
    // A property that comes back as an error is reported by its own code:
    // MAPI_E_NOT_FOUND when missing, MAPI_E_NOT_ENOUGH_MEMORY when too large.
    if (PROP_TYPE(value->ulPropTag) == PT_ERROR) {
        HRESULT error = FAILED(value->Value.err) ? value->Value.err : MAPI_E_NOT_FOUND;
        MAPIFreeBuffer(value);
        return error;
    }
    *lppProp = value;
    return planned;
}

ULONG WINAPI UlRelease(LPVOID lpUnk) {
    mapiemu::noteCall("UlRelease");
    if (!lpUnk) return 0;
    return static_cast<LPUNKNOWN>(lpUnk)->Release();
}

}  // extern "C"
