/*
 * Keeps the code and text of an object's latest failure and builds a MAPIERROR from them on
 * request. Failures, planned ones included, are recorded through fail under the lock, and get
 * answers only when asked about that same code. A success does not clear the record, so it stands
 * until the next failure replaces it.
 */
#include "emulation/core/last_error.h"

#include <cstring>

#include "emulation/core/faults.h"

namespace mapiemu {

HRESULT allocateMapiError(const std::string& text, const std::string& component, LPMAPIERROR* out) {
    if (!out) return MAPI_E_INVALID_PARAMETER;
    *out = nullptr;
    void* buffer = nullptr;
    HRESULT result = MAPIAllocateBuffer(sizeof(MAPIERROR), &buffer);
    if (FAILED(result)) return result;
    auto* error = static_cast<LPMAPIERROR>(buffer);
    std::memset(error, 0, sizeof(MAPIERROR));
    error->ulVersion = MAPI_ERROR_VERSION;
    void* errorText = nullptr;
    void* componentText = nullptr;
    // Both texts hang from the main buffer, so one MAPIFreeBuffer releases all three, here on
    // failure and later for the caller. The extra byte is for the NUL.
    if (FAILED(result = MAPIAllocateMore(static_cast<ULONG>(text.size() + 1), buffer, &errorText)) ||
        FAILED(result = MAPIAllocateMore(static_cast<ULONG>(component.size() + 1), buffer, &componentText))) {
        MAPIFreeBuffer(buffer);
        return result;
    }
    std::memcpy(errorText, text.c_str(), text.size() + 1);
    std::memcpy(componentText, component.c_str(), component.size() + 1);
    error->lpszError = static_cast<LPTSTR>(errorText);
    error->lpszComponent = static_cast<LPTSTR>(componentText);
    *out = error;
    return S_OK;
}

HRESULT LastError::fail(HRESULT result, std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    result_ = result;
    text_ = std::move(text);
    return result;
}

HRESULT LastError::plannedFault(const char* call) {
    HRESULT planned = mapiemu::plannedFault(call);
    // A planned result that is not a failure passes through and leaves the earlier record alone.
    if (FAILED(planned)) return fail(planned, std::string("The fault plan of this workstation made ") + call + " fail.");
    return planned;
}

HRESULT LastError::get(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) const {
    if (!lppMAPIError) return MAPI_E_INVALID_PARAMETER;
    *lppMAPIError = nullptr;
    if (ulFlags & MAPI_UNICODE) return MAPI_E_BAD_CHARWIDTH;
    if (ulFlags) return MAPI_E_UNKNOWN_FLAGS;
    std::lock_guard<std::mutex> guard(lock_);
    // The initial S_OK in result_ can never match, because hResult must be a failure first.
    if (!FAILED(hResult) || hResult != result_) return S_OK;
    return allocateMapiError(text_, component_, lppMAPIError);
}

}  // namespace mapiemu
