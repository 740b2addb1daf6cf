// What an emulated object's GetLastError answers: the text of its last
// failure, as a MAPIERROR in one MAPI buffer with 8-bit texts.
#pragma once

#include <mutex>
#include <string>

#include "mapiemu/mapi.h"

namespace mapiemu {

// A MAPIERROR holding `text` and `component` in one MAPI buffer.
HRESULT allocateMapiError(const std::string& text, const std::string& component, LPMAPIERROR* out);

class LastError {
public:
    explicit LastError(std::string component) : component_(std::move(component)) {}

    // Records the failure and hands the result back, so a method can end with
    // `return lastError_.fail(MAPI_E_NOT_FOUND, "...")`.
    HRESULT fail(HRESULT result, std::string text);

    // What the fault plan wants of `call` now (see faults.h); a planned
    // failure is recorded like any other, so GetLastError can explain it.
    HRESULT plannedFault(const char* call);

    // IMAPIProp/IMAPITable/... ::GetLastError: the record for hResult when it
    // is the last failure, else no record (*lppMAPIError null) and S_OK.
    HRESULT get(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) const;

private:
    std::string component_;
    mutable std::mutex lock_;
    HRESULT result_ = S_OK;
    std::string text_;
};

}  // namespace mapiemu
