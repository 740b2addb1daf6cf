// What IProfAdmin and IMsgServiceAdmin share: the record of the last failure
// that GetLastError explains, and the checks every table request makes.
#pragma once

#include <string>

#include "emulation/core/faults.h"
#include "emulation/core/last_error.h"
#include "emulation/core/object.h"

namespace mapiemu {

template <class Interface>
class AdminObject : public ComObject<Interface> {
public:
    HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) override {
        // Asking the plan must not overwrite the failure being asked about.
        HRESULT planned = plannedFault((interfaceName_ + "::GetLastError").c_str());
        if (FAILED(planned)) return planned;
        return lastError_.get(hResult, ulFlags, lppMAPIError);
    }

protected:
    explicit AdminObject(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

    // S_OK when a Get...Table call named `method` may make its table: an out
    // pointer (cleared here), no Unicode, no flags.
    HRESULT checkTableRequest(const std::string& method, ULONG ulFlags, LPMAPITABLE* lppTable) {
        if (!lppTable) return lastError_.fail(MAPI_E_INVALID_PARAMETER, method + " needs an out pointer.");
        *lppTable = nullptr;
        if (ulFlags & MAPI_UNICODE)
            return lastError_.fail(MAPI_E_BAD_CHARWIDTH, "This workstation has no Unicode profiles.");
        if (ulFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, method + ": unknown flags.");
        return S_OK;
    }

    LastError lastError_{"MAPI"};

private:
    std::string interfaceName_;
};

}  // namespace mapiemu
