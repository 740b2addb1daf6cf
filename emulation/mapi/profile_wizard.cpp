/*
 * Asks on the console for a new profile's name and for the settings of its services, then writes
 * the lot through ProfileStore. The run goes over the services three times: to look up their
 * descriptions, to ask for settings, and to create them. The first two passes change nothing in
 * the registry, so an unknown service or a cancelled dialog needs no cleaning up.
 */
#include "emulation/mapi/profile_wizard.h"

#include "emulation/mapi/profile_store.h"
#include "emulation/mapi/service_catalog.h"
#include "emulation/mapi/service_settings.h"

namespace mapiemu {

namespace {

struct PlannedService {
    ServiceDescription description;
    std::vector<Property> settings;
};

}  // namespace

HRESULT ProfileWizard::askProfileName(std::string& profileName) {
    ProfileStore store;
    // A bad or taken name is explained and asked for again; only a valid, unused name or the end
    // of the input leaves the loop.
    for (;;) {
        if (!dialog_.ask("Profile Name: ", profileName)) return MAPI_E_USER_CANCEL;
        if (!isValidProfileName(profileName))
            dialog_.say("\"" + profileName + "\" is not a valid profile name.\n");
        else if (store.findProfile(profileName))
            dialog_.say("A profile named \"" + profileName + "\" already exists.\n");
        else
            return S_OK;
    }
}

HRESULT ProfileWizard::run(const std::vector<std::string>& services, std::string& profileName) {
    std::vector<PlannedService> planned(services.size());
    for (size_t i = 0; i < services.size(); ++i)
        if (!describeService(services[i], planned[i].description)) {
            dialog_.say("The service \"" + services[i] + "\" is not installed on this workstation.\n");
            return MAPI_E_NOT_FOUND;
        }

    dialog_.say("New Profile\n");
    HRESULT result = askProfileName(profileName);
    if (FAILED(result)) return result;
    for (PlannedService& service : planned) {
        dialog_.say(service.description.displayName + "\n");
        if (FAILED(result = askServiceSettings(dialog_, service.description.name, service.settings))) return result;
    }

    ProfileStore store;
    // The name may have been taken while the questions were being answered, so createProfile can
    // still refuse it here.
    if (FAILED(result = store.createProfile(profileName))) return result;
    for (const PlannedService& service : planned) {
        std::vector<Property> properties = servicePropertiesOf(service.description);
        // The answers follow the description's properties, so where both hold the same tag the
        // answer is written last and stays.
        properties.insert(properties.end(), service.settings.begin(), service.settings.end());
        MAPIUID uid;
        if (FAILED(result = store.createService(profileName, service.description.name, properties, uid))) {
            store.deleteProfile(profileName);
            return result;
        }
    }
    dialog_.say("The profile \"" + profileName + "\" has been created.\n");
    return S_OK;
}

}  // namespace mapiemu
