#include "emulation/mapi/profile_admin.h"

#include <stdexcept>

#include "emulation/core/faults.h"
#include "emulation/core/table.h"
#include "emulation/mapi/profile_store.h"
#include "emulation/mapi/service_admin.h"
#include "emulation/mapi/service_catalog.h"

namespace mapiemu {

namespace {

std::vector<PropertyBag> profileRows() {
    ProfileStore store;
    std::vector<std::string> names;
    if (FAILED(store.profileNames(names))) throw std::runtime_error("the profiles cannot be read");
    std::optional<std::string> defaultName = store.defaultProfile();
    std::vector<PropertyBag> rows;
    for (const std::string& name : names) {
        PropertyBag row;
        row.set(Property::text(PR_DISPLAY_NAME, name));
        row.set(Property::boolean(PR_DEFAULT_PROFILE, defaultName && *defaultName == name));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

bool ProfileAdmin::supportsInterface(REFIID riid) const { return sameIid(riid, IID_IProfAdmin); }

HRESULT ProfileAdmin::GetProfileTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::GetProfileTable");
    if (FAILED(planned)) return planned;
    HRESULT request = checkTableRequest("GetProfileTable", ulFlags, lppTable);
    if (FAILED(request)) return request;
    *lppTable = new Table(profileRows, {PR_DISPLAY_NAME, PR_DEFAULT_PROFILE});
    return planned;
}

HRESULT ProfileAdmin::addDefaultServices(const std::string& profile) {
    ProfileStore store;
    for (const std::string& service : defaultServices()) {
        ServiceDescription description;
        if (!describeService(service, description)) continue;
        MAPIUID uid;
        HRESULT result = store.createService(profile, description.name, servicePropertiesOf(description), uid);
        if (FAILED(result)) return result;
    }
    return S_OK;
}

HRESULT ProfileAdmin::CreateProfile(LPTSTR lpszProfileName, LPTSTR, ULONG_PTR, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::CreateProfile");
    if (FAILED(planned)) return planned;
    if (ulFlags & MAPI_UNICODE) return lastError_.fail(MAPI_E_BAD_CHARWIDTH, "This workstation has no Unicode profiles.");
    if (ulFlags & ~(MAPI_DEFAULT_SERVICES | MAPI_DIALOG))
        return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "CreateProfile: unknown flags.");
    if (!lpszProfileName || !isValidProfileName(lpszProfileName))
        return lastError_.fail(MAPI_E_INVALID_PARAMETER, "A profile name has 1 to 64 characters and no backslash.");
    ProfileStore store;
    if (store.findProfile(lpszProfileName))
        return lastError_.fail(MAPI_E_NO_ACCESS, "A profile named " + quoted(lpszProfileName) + " already exists.");
    HRESULT result = store.createProfile(lpszProfileName);
    if (FAILED(result)) return lastError_.fail(result, "The profile could not be created in the registry.");
    if ((ulFlags & MAPI_DEFAULT_SERVICES) && FAILED(result = addDefaultServices(lpszProfileName))) {
        store.deleteProfile(lpszProfileName);
        return lastError_.fail(result, "The default services could not be added to the profile.");
    }
    return planned;
}

HRESULT ProfileAdmin::DeleteProfile(LPTSTR lpszProfileName, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::DeleteProfile");
    if (FAILED(planned)) return planned;
    if (ulFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "DeleteProfile takes no flags.");
    if (!lpszProfileName) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "DeleteProfile needs a profile name.");
    ProfileStore store;
    HRESULT result = store.deleteProfile(lpszProfileName);
    if (result == MAPI_E_NOT_FOUND)
        return lastError_.fail(result, "There is no profile named " + quoted(lpszProfileName) + ".");
    if (FAILED(result)) return lastError_.fail(result, "The profile could not be removed from the registry.");
    return planned;
}

HRESULT ProfileAdmin::ChangeProfilePassword(LPTSTR, LPTSTR, LPTSTR, ULONG) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::ChangeProfilePassword");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "Profiles have no passwords on this workstation.");
}

HRESULT ProfileAdmin::CopyProfile(LPTSTR, LPTSTR, LPTSTR, ULONG_PTR, ULONG) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::CopyProfile");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "Profiles are not copied on this workstation.");
}

HRESULT ProfileAdmin::RenameProfile(LPTSTR, LPTSTR, LPTSTR, ULONG_PTR, ULONG) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::RenameProfile");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "Profiles are not renamed on this workstation.");
}

HRESULT ProfileAdmin::SetDefaultProfile(LPTSTR lpszProfileName, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::SetDefaultProfile");
    if (FAILED(planned)) return planned;
    if (ulFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "SetDefaultProfile takes no flags.");
    ProfileStore store;
    HRESULT result = S_OK;
    if (!lpszProfileName) {
        result = store.clearDefaultProfile();
    } else {
        std::optional<std::string> stored = store.findProfile(lpszProfileName);
        if (!stored) return lastError_.fail(MAPI_E_NOT_FOUND, "There is no profile named " + quoted(lpszProfileName) + ".");
        result = store.setDefaultProfile(*stored);
    }
    if (FAILED(result)) return lastError_.fail(result, "The default profile could not be stored.");
    return planned;
}

HRESULT ProfileAdmin::AdminServices(LPTSTR lpszProfileName, LPTSTR, ULONG_PTR, ULONG ulFlags,
                                    LPSERVICEADMIN* lppServiceAdmin) {
    HRESULT planned = lastError_.plannedFault("IProfAdmin::AdminServices");
    if (FAILED(planned)) return planned;
    if (!lppServiceAdmin) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "AdminServices needs an out pointer.");
    *lppServiceAdmin = nullptr;
    if (ulFlags & MAPI_UNICODE) return lastError_.fail(MAPI_E_BAD_CHARWIDTH, "This workstation has no Unicode profiles.");
    if (ulFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "AdminServices: unknown flags.");
    if (!lpszProfileName) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "AdminServices needs a profile name.");
    ProfileStore store;
    std::optional<std::string> stored = store.findProfile(lpszProfileName);
    if (!stored) return lastError_.fail(MAPI_E_NOT_FOUND, "There is no profile named " + quoted(lpszProfileName) + ".");
    *lppServiceAdmin = new ServiceAdmin(*stored);
    return planned;
}

}  // namespace mapiemu

extern "C" HRESULT WINAPI MAPIAdminProfiles(ULONG ulFlags, LPPROFADMIN* lppProfAdmin) {
    HRESULT planned = mapiemu::plannedFault("MAPIAdminProfiles");
    if (FAILED(planned)) return planned;
    if (!lppProfAdmin) return MAPI_E_INVALID_PARAMETER;
    *lppProfAdmin = nullptr;
    if (ulFlags) return MAPI_E_UNKNOWN_FLAGS;
    *lppProfAdmin = new mapiemu::ProfileAdmin;
    return planned;
}
