/*
 * Administers the message services of one profile, named by profile_, by turning IMsgServiceAdmin
 * calls into ProfileStore operations. Each method first asks lastError_ for a planned fault, then
 * checks its arguments, then does its work, and reports its own failures through lastError_.fail
 * with a text. A planned result that is not a failure is handed back as the method's success code.
 * Creating and configuring a service may also ask the user for settings on the console, and both
 * do so before they write to the registry. Operations this workstation does not offer still pass
 * the planned fault check and then return MAPI_E_NO_SUPPORT.
 */
#include "emulation/mapi/service_admin.h"

#include <stdexcept>

#include "emulation/core/faults.h"
#include "emulation/core/table.h"
#include "emulation/mapi/console_dialog.h"
#include "emulation/mapi/profile_store.h"
#include "emulation/mapi/service_catalog.h"
#include "emulation/mapi/service_settings.h"

namespace mapiemu {

namespace {

// The flags both CreateMsgService and ConfigureMsgService accept; ConfigureMsgService allows the
// read-only flag on top.
constexpr ULONG kServiceUiFlags = SERVICE_UI_ALWAYS | SERVICE_UI_ALLOWED;
// MSG_SERVICE_UI_READ_ONLY: the dialog shows the settings without changing them.
constexpr ULONG kServiceUiReadOnly = 0x00000008;

// The columns a message service table has; the configuration stays in the
// profile section.
const ULONG kServiceTableColumns[] = {PR_INSTANCE_KEY,     PR_SERVICE_UID,        PR_SERVICE_NAME, PR_DISPLAY_NAME,
                                      PR_RESOURCE_FLAGS,   PR_SERVICE_DLL_NAME,   PR_SERVICE_ENTRY_NAME};

std::vector<PropertyBag> serviceRows(const std::string& profile) {
    ProfileStore store;
    std::vector<MAPIUID> uids;
    // The function can return only rows, so failing to list the services is raised as an
    // exception; an empty table would wrongly say that the profile has none.
    if (FAILED(store.services(profile, uids))) throw std::runtime_error("the profile's services cannot be read");
    std::vector<PropertyBag> rows;
    for (const MAPIUID& uid : uids) {
        PropertyBag stored;
        // A service that was deleted after the listing, or that cannot be read, is left out
        // instead of spoiling the table.
        if (FAILED(store.serviceProperties(profile, uid, stored))) continue;
        PropertyBag row;
        for (ULONG column : kServiceTableColumns)
            if (const Property* value = stored.find(column)) row.set(*value);
        std::string uidBytes(reinterpret_cast<const char*>(uid.ab), sizeof uid.ab);
        // The instance key has to tell rows apart, and the UID does, since it names the service's
        // key within the profile.
        row.set(Property::binary(PR_INSTANCE_KEY, uidBytes));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string uidText(const MAPIUID& uid) { return serviceKeyName(uid); }

}  // namespace

bool ServiceAdmin::supportsInterface(REFIID riid) const { return sameIid(riid, IID_IMsgServiceAdmin); }

HRESULT ServiceAdmin::GetMsgServiceTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::GetMsgServiceTable");
    if (FAILED(planned)) return planned;
    HRESULT request = checkTableRequest("GetMsgServiceTable", ulFlags, lppTable);
    if (FAILED(request)) return request;
    // The lambda takes a copy of the name and not this object, so the table can outlive the
    // ServiceAdmin it came from.
    std::string profile = profile_;
    *lppTable = new Table([profile] { return serviceRows(profile); },
                          {PR_INSTANCE_KEY, PR_SERVICE_UID, PR_SERVICE_NAME, PR_DISPLAY_NAME, PR_RESOURCE_FLAGS});
    return planned;
}

HRESULT ServiceAdmin::CreateMsgService(LPTSTR lpszService, LPTSTR lpszDisplayName, ULONG_PTR, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::CreateMsgService");
    if (FAILED(planned)) return planned;
    // Tested before the general flag check, which would otherwise answer MAPI_E_UNKNOWN_FLAGS and
    // hide the real reason.
    if (ulFlags & MAPI_UNICODE) return lastError_.fail(MAPI_E_BAD_CHARWIDTH, "This workstation has no Unicode services.");
    if (ulFlags & ~kServiceUiFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "CreateMsgService: unknown flags.");
    if (!lpszService) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "CreateMsgService needs a service name.");
    ProfileStore store;
    // The profile may have been deleted since this object was made, so it is looked up anew.
    if (!store.findProfile(profile_))
        return lastError_.fail(MAPI_E_NOT_FOUND, "The profile \"" + profile_ + "\" no longer exists.");
    ServiceDescription description;
    if (!describeService(lpszService, description))
        return lastError_.fail(MAPI_E_NOT_FOUND, std::string("The service \"") + lpszService + "\" is not described in " +
                                                     serviceFilePath() + ".");
    // The caller's display name counts only when the service has none of its own, and an empty one
    // is treated like null.
    if (!description.hasOwnDisplayName && lpszDisplayName && *lpszDisplayName)
        description.displayName = lpszDisplayName;

    std::vector<Property> properties = servicePropertiesOf(description);
    // SERVICE_UI_ALLOWED on its own is accepted but asks nothing here; the service is then created
    // from its description alone.
    if (ulFlags & SERVICE_UI_ALWAYS) {
        ConsoleDialog dialog;
        dialog.say(description.displayName + "\n");
        std::vector<Property> settings;
        // Asked before createService runs, so a cancelled dialog leaves the profile as it was.
        HRESULT result = askServiceSettings(dialog, description.name, settings);
        if (FAILED(result)) return lastError_.fail(result, "The service's settings were not given.");
        // Added after the description's properties, so on the same tag the user's answer is the
        // one that stays.
        properties.insert(properties.end(), settings.begin(), settings.end());
    }
    MAPIUID uid;
    HRESULT result = store.createService(profile_, description.name, properties, uid);
    if (FAILED(result)) return lastError_.fail(result, "The service could not be added to the profile.");
    return planned;
}

// A service the profile does not have gets a message with its UID, kept apart from a deletion that
// failed for another reason.
HRESULT ServiceAdmin::DeleteMsgService(LPMAPIUID lpUID) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::DeleteMsgService");
    if (FAILED(planned)) return planned;
    if (!lpUID) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "DeleteMsgService needs a service UID.");
    ProfileStore store;
    HRESULT result = store.deleteService(profile_, *lpUID);
    if (result == MAPI_E_NOT_FOUND)
        return lastError_.fail(result, "The profile has no service " + uidText(*lpUID) + ".");
    if (FAILED(result)) return lastError_.fail(result, "The service could not be removed from the profile.");
    return planned;
}

// Unnamed parameters are not looked at, so the answer is the same for any arguments, null ones
// included.
HRESULT ServiceAdmin::CopyMsgService(LPMAPIUID, LPTSTR, LPCIID, LPCIID, LPVOID, ULONG_PTR, ULONG) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::CopyMsgService");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "Services are not copied on this workstation.");
}

HRESULT ServiceAdmin::RenameMsgService(LPMAPIUID, ULONG, LPTSTR) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::RenameMsgService");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "RenameMsgService is obsolete.");
}

HRESULT ServiceAdmin::ConfigureMsgService(LPMAPIUID lpUID, ULONG_PTR, ULONG ulFlags, ULONG cValues,
                                          LPSPropValue lpProps) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::ConfigureMsgService");
    if (FAILED(planned)) return planned;
    if (ulFlags & MAPI_UNICODE) return lastError_.fail(MAPI_E_BAD_CHARWIDTH, "This workstation has no Unicode services.");
    if (ulFlags & ~(kServiceUiFlags | kServiceUiReadOnly))
        return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "ConfigureMsgService: unknown flags.");
    // A null property array is fine as long as cValues is 0, which is how a caller asks for the
    // dialog alone.
    if (!lpUID || (cValues && !lpProps))
        return lastError_.fail(MAPI_E_INVALID_PARAMETER, "ConfigureMsgService needs a UID and its properties.");
    ProfileStore store;
    PropertyBag stored;
    // Reading the service first serves two ends: it shows that the service exists, and it gives
    // the current settings against which the new ones are judged.
    HRESULT result = store.serviceProperties(profile_, *lpUID, stored);
    if (result == MAPI_E_NOT_FOUND)
        return lastError_.fail(result, "The profile has no service " + uidText(*lpUID) + ".");
    if (FAILED(result)) return lastError_.fail(result, "The service's settings could not be read.");
    std::string serviceName;
    if (const Property* name = stored.find(PR_SERVICE_NAME)) serviceName = name->bytes;

    // Two records are kept from here on. changes holds just what is to be written, while stored is
    // the configuration as it would look afterwards and is used only for checking.
    std::vector<Property> changes;
    for (ULONG i = 0; i < cValues; ++i) {
        Property property;
        // Text in a profile is 8-bit, so a Unicode property gets the character width error and not
        // the general one below. Nothing has been written yet, so properties accepted earlier in
        // the loop are dropped as well.
        if (PROP_TYPE(lpProps[i].ulPropTag) == PT_UNICODE)
            return lastError_.fail(MAPI_E_BAD_CHARWIDTH, "This workstation has no Unicode services.");
        if (!Property::fromValue(lpProps[i], property))
            return lastError_.fail(MAPI_E_INVALID_PARAMETER, "A property value cannot be stored in a profile.");
        changes.push_back(property);
        stored.set(property);
    }
    // SERVICE_UI_ALWAYS asks in any case; SERVICE_UI_ALLOWED asks only if something is still
    // lacking after the caller's properties are merged in. A caller who passes a complete set with
    // SERVICE_UI_ALLOWED therefore sees no dialog.
    bool askUser = (ulFlags & SERVICE_UI_ALWAYS) ||
                   ((ulFlags & SERVICE_UI_ALLOWED) && !isServiceConfigured(serviceName, stored));
    // With the read-only flag no questions are asked, so a service that lacks settings goes on to
    // fail the check below.
    if (askUser && !(ulFlags & kServiceUiReadOnly)) {
        ConsoleDialog dialog;
        std::vector<Property> settings;
        if (FAILED(result = askServiceSettings(dialog, serviceName, settings)))
            return lastError_.fail(result, "The service's settings were not given.");
        for (const Property& setting : settings) {
            // Answers come after the caller's properties, so for the same tag the answer is
            // written last.
            changes.push_back(setting);
            stored.set(setting);
        }
    }
    // A provider refuses a configuration it cannot work with, and keeps none of it.
    if (!isServiceConfigured(serviceName, stored))
        return lastError_.fail(MAPI_E_UNCONFIGURED, "The service \"" + serviceName + "\" lacks settings it needs.");
    // Only the changes are written, so settings the caller did not mention keep their stored
    // values.
    if (FAILED(result = store.setServiceProperties(profile_, *lpUID, changes)))
        return lastError_.fail(result, "The service's settings could not be stored.");
    return planned;
}

HRESULT ServiceAdmin::OpenProfileSection(LPMAPIUID, LPCIID, ULONG, LPPROFSECT* lppProfSect) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::OpenProfileSection");
    if (FAILED(planned)) return planned;
    // The output is cleared before the refusal, so a caller who releases it without looking at the
    // result does not use a stale pointer.
    if (lppProfSect) *lppProfSect = nullptr;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "Profile sections are not opened on this workstation.");
}

HRESULT ServiceAdmin::MsgServiceTransportOrder(ULONG, LPMAPIUID, ULONG) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::MsgServiceTransportOrder");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "The transport order is fixed on this workstation.");
}

HRESULT ServiceAdmin::AdminProviders(LPMAPIUID, ULONG, LPPROVIDERADMIN* lppProviderAdmin) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::AdminProviders");
    if (FAILED(planned)) return planned;
    // Cleared for the same reason as in OpenProfileSection; a null output pointer is tolerated.
    if (lppProviderAdmin) *lppProviderAdmin = nullptr;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "Providers are not administered on this workstation.");
}

HRESULT ServiceAdmin::SetPrimaryIdentity(LPMAPIUID, ULONG) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::SetPrimaryIdentity");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "The primary identity is fixed on this workstation.");
}

HRESULT ServiceAdmin::GetProviderTable(ULONG, LPMAPITABLE* lppTable) {
    HRESULT planned = lastError_.plannedFault("IMsgServiceAdmin::GetProviderTable");
    if (FAILED(planned)) return planned;
    // The services have a table, in GetMsgServiceTable, but their providers do not, so the output
    // is cleared and the call refused.
    if (lppTable) *lppTable = nullptr;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "Providers are not administered on this workstation.");
}

}  // namespace mapiemu
