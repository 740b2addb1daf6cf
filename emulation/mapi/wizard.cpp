// LaunchWizard: MAPI's profile wizard, asked on the console.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "emulation/core/faults.h"
#include "emulation/mapi/console_dialog.h"
#include "emulation/mapi/profile_wizard.h"

namespace {

// MAPI_PW_ADD_SERVICE_ONLY is included so that it gets past the unknown-flags check and is
// answered with MAPI_E_NO_SUPPORT instead.
constexpr ULONG kWizardFlags = MAPI_PW_FIRST_PROFILE | MAPI_PW_LAUNCHED_BY_CONFIG | MAPI_PW_ADD_SERVICE_ONLY |
                               MAPI_PW_PROVIDER_UI_ONLY | MAPI_PW_HIDE_SERVICES_LIST;

}  // namespace

// The window handle is ignored, since the questions go to the console. A buffer size of 0 means
// the caller does not want the profile name, and only then may the buffer be null.
extern "C" HRESULT WINAPI LaunchWizard(HWND, ULONG ulFlags, LPCTSTR* lppszServiceNameToAdd, ULONG cbBufferMax,
                                       LPTSTR lpszNewProfileName) {
    HRESULT planned = mapiemu::plannedFault("LaunchWizard");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kWizardFlags) return MAPI_E_UNKNOWN_FLAGS;
    if (ulFlags & MAPI_PW_ADD_SERVICE_ONLY) return MAPI_E_NO_SUPPORT;
    if (cbBufferMax && !lpszNewProfileName) return MAPI_E_INVALID_PARAMETER;

    // Without a list the new profile starts with no services.
    std::vector<std::string> services;
    // The list ends at a null pointer, and each name is copied into a string before the wizard
    // runs.
    for (LPCTSTR* service = lppszServiceNameToAdd; service && *service; ++service) services.emplace_back(*service);

    mapiemu::ConsoleDialog dialog;
    mapiemu::ProfileWizard wizard(dialog);
    std::string profileName;
    HRESULT result = wizard.run(services, profileName);
    if (FAILED(result)) return result;
    if (cbBufferMax) {
        // One byte is kept for the null: with a size of 9, "Personal Mail" is returned as
        // "Personal". The enclosing test rules out 0, so the subtraction cannot wrap.
        size_t length = std::min<size_t>(profileName.size(), cbBufferMax - 1);
        std::memcpy(lpszNewProfileName, profileName.data(), length);
        lpszNewProfileName[length] = '\0';
    }
    return planned;
}
