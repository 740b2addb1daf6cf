// MAPILogonEx: finds the profile in the registry, asking on the console
// where MAPI would show its dialog, and hands over to the message side.
#include <optional>

#include "emulation/core/faults.h"
#include "emulation/core/profile_session.h"
#include "emulation/mapi/choose_profile_dialog.h"
#include "emulation/mapi/initialization.h"
#include "emulation/mapi/profile_store.h"

namespace {

constexpr ULONG kLogonFlags = MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_ALLOW_OTHERS | MAPI_EXPLICIT_PROFILE |
                              MAPI_EXTENDED | MAPI_USE_DEFAULT | MAPI_FORCE_DOWNLOAD | MAPI_SERVICE_UI_ALWAYS |
                              MAPI_NO_MAIL | MAPI_PASSWORD_UI | MAPI_TIMEOUT_SHORT | MAPI_UNICODE;

HRESULT findLogonProfile(LPTSTR lpszProfileName, ULONG ulFlags, std::string& profile) {
    mapiemu::ProfileStore store;
    bool named = lpszProfileName && *lpszProfileName;
    std::optional<std::string> found;
    if (named)
        found = store.findProfile(lpszProfileName);
    else if (ulFlags & MAPI_USE_DEFAULT)
        found = store.defaultProfile();
    if (found) {
        profile = *found;
        return S_OK;
    }
    if (ulFlags & MAPI_LOGON_UI) return mapiemu::chooseProfile(profile);
    return MAPI_E_LOGON_FAILED;
}

}  // namespace

extern "C" HRESULT WINAPI MAPILogonEx(ULONG_PTR, LPTSTR lpszProfileName, LPTSTR, ULONG ulFlags,
                                      LPMAPISESSION* lppSession) {
    HRESULT planned = mapiemu::plannedFault("MAPILogonEx");
    if (FAILED(planned)) return planned;
    if (!lppSession) return MAPI_E_INVALID_PARAMETER;
    *lppSession = nullptr;
    if (!mapiemu::isMapiInitialized()) return MAPI_E_NOT_INITIALIZED;
    if (ulFlags & ~kLogonFlags) return MAPI_E_UNKNOWN_FLAGS;
    if (ulFlags & MAPI_UNICODE) return MAPI_E_BAD_CHARWIDTH;

    std::string profile;
    HRESULT result = findLogonProfile(lpszProfileName, ulFlags, profile);
    if (FAILED(result)) return result;
    mapiemu::ProfileConfig config;
    mapiemu::ProfileStore store;
    if (FAILED(result = store.profileConfig(profile, config))) return MAPI_E_LOGON_FAILED;
    if (FAILED(result = mapiemu::openProfileSession(config, ulFlags, lppSession))) return result;
    return planned;
}
