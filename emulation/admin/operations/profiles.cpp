/*
 * Creates, lists, removes and chooses the default of the MAPI profiles kept in the registry
 * through ProfileStore. Each operation first calls ensureWorkstation and only then works on the
 * store. Names and settings are converted from UTF-8 to the ANSI code page on the way in and back
 * on the way out. Both kinds of profile share addProfile, which writes a profile with a single
 * message service; removing and choosing the default first resolve the given name to its stored
 * spelling.
 */
#include "emulation/admin/operations/profiles.h"

#include <cstdio>
#include <optional>

#include "emulation/admin/operations/admin_error.h"
#include "emulation/admin/operations/mailboxes.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"
#include "emulation/mapi/profile_store.h"
#include "emulation/mapi/service_catalog.h"
#include "emulation/mapi/service_settings.h"

namespace mapiemu::admin {

namespace {

// The result code goes into the message in hexadecimal, as in " (0x80070005, access denied)" for
// MAPI_E_NO_ACCESS; other codes appear as the number alone.
[[noreturn]] void failWithResult(const std::string& message, HRESULT result) {
    char code[48];
    std::snprintf(code, sizeof code, " (0x%08X%s)", static_cast<unsigned>(result),
                  result == MAPI_E_NO_ACCESS ? ", access denied" : "");
    failOperation(message + code);
}

// A service as the service file describes it; the usual description when the
// file lacks it (a fresh workstation has no Exchange service).
ServiceDescription describedService(const std::string& name) {
    ServiceDescription description;
    if (describeService(name, description)) return description;
    description.name = name;
    description.hasOwnDisplayName = true;
    // Any name but MSEMS gets the Personal Folders description. That fits the two names passed in
    // below, "MSEMS" and "MSPST MS"; a third service would need its own branch.
    if (name == "MSEMS") {
        description.displayName = "Microsoft Exchange Server";
        description.resourceFlags = SERVICE_SINGLE_COPY;
        description.dllName = "emsui.dll";
        description.entryName = "EMSCfg";
    } else {
        description.displayName = "Personal Folders File (.pst)";
        description.resourceFlags = SERVICE_NO_PRIMARY_IDENTITY;
        description.dllName = "mspst.dll";
        description.entryName = "PSTServiceEntry";
    }
    return description;
}

// The name, the settings and the clash with an existing profile are all checked before the first
// write to the store, so a refusal leaves no partial profile behind.
void addProfile(const std::string& utf8Name, const std::string& serviceName,
                const std::vector<std::pair<ULONG, std::string>>& utf8Settings) {
    ensureWorkstation(workstationRootPath());
    const std::string name = ansiOfLenientUtf8(utf8Name);
    // The check runs on the converted name, since that is the form the store keeps.
    if (!isValidProfileName(name))
        refuseInput("\"" + utf8Name + "\" is not a profile name: 1 to 64 characters, no backslash");
    for (const auto& setting : utf8Settings)
        if (setting.second.empty()) refuseInput("the service's settings must not be empty");
    ProfileStore store;
    if (std::optional<std::string> existing = store.findProfile(name))
        refuseInput("a profile named \"" + utf8OfAnsi(*existing) + "\" exists already");

    ServiceDescription service = describedService(serviceName);
    // The service's own properties come first and the caller's settings are appended to them; the
    // service is then created with the whole list in one call.
    std::vector<Property> properties = servicePropertiesOf(service);
    for (const auto& setting : utf8Settings) properties.push_back(Property::text(setting.first, ansiOfLenientUtf8(setting.second)));
    HRESULT result = store.createProfile(name);
    if (FAILED(result)) failWithResult("cannot create the profile in the registry", result);
    MAPIUID uid;
    if (FAILED(result = store.createService(name, service.name, properties, uid))) {
        // A profile without its service would block a second attempt under the same name, so it is
        // taken out again. The error reported is the one from createService.
        store.deleteProfile(name);
        failWithResult("cannot add the service to the profile", result);
    }
}

// The line is put together from ANSI texts and converted to UTF-8 once, at the end. Settings are
// looked up by service name, so an unnamed service shows no settings.
std::string serviceLine(const PropertyBag& service) {
    const Property* name = service.find(PR_SERVICE_NAME);
    std::string line = name ? name->bytes : std::string("(unnamed service)");
    if (const Property* display = service.find(PR_DISPLAY_NAME)) line += " (" + display->bytes + ")";
    if (name) {
        for (const ServiceSetting& setting : serviceSettings(name->bytes)) {
            const Property* value = service.find(setting.tag);
            std::string label = setting.prompt;
            // The prompt is cut at its first colon, so "Path:" becomes the label "Path"; a prompt
            // without a colon is kept whole.
            label = label.substr(0, label.find(':'));
            line += ", " + label + " " + (value && !value->bytes.empty() ? value->bytes : std::string("(not set)"));
        }
    }
    return utf8OfAnsi(line);
}

// Finds the spelling the store uses, so the calls that follow and the name returned to the caller
// use that one; an unknown name is refused.
std::string storedName(const ProfileStore& store, const std::string& utf8Name) {
    std::optional<std::string> stored = store.findProfile(ansiOfLenientUtf8(utf8Name));
    if (!stored) refuseInput("there is no profile named \"" + utf8Name + "\"");
    return *stored;
}

}  // namespace

void addExchangeProfile(const std::string& name, const std::string& server, const std::string& mailbox) {
    // A profile for a mailbox nobody has made could never log on.
    existingMailbox(server, mailbox);
    // The names are stored as the caller typed them, under the unresolved-name properties; the
    // account found above serves only as a check.
    addProfile(name, "MSEMS", {{PR_PROFILE_UNRESOLVED_NAME, mailbox}, {PR_PROFILE_UNRESOLVED_SERVER, server}});
}

// The path goes into the profile as given; nothing here looks at whether a file exists there.
void addPersonalFoldersProfile(const std::string& name, const std::string& path) {
    addProfile(name, "MSPST MS", {{PR_PST_PATH, path}});
}

std::vector<ProfileSummary> listProfiles() {
    ensureWorkstation(workstationRootPath());
    ProfileStore store;
    std::vector<std::string> names;
    HRESULT result = store.profileNames(names);
    if (FAILED(result)) failWithResult("cannot read the profiles from the registry", result);
    std::optional<std::string> defaultName = store.defaultProfile();
    std::vector<ProfileSummary> profiles;
    for (const std::string& name : names) {
        ProfileSummary profile;
        profile.name = utf8OfAnsi(name);
        profile.isDefault = defaultName && *defaultName == name;
        std::vector<MAPIUID> uids;
        // One profile whose service list cannot be read ends the whole listing with a failure,
        // whereas a single service with unreadable properties just gets no line.
        if (FAILED(result = store.services(name, uids)))
            failWithResult("cannot read the services of \"" + profile.name + "\"", result);
        for (const MAPIUID& uid : uids) {
            PropertyBag service;
            if (SUCCEEDED(store.serviceProperties(name, uid, service))) profile.services.push_back(serviceLine(service));
        }
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

std::string removeProfile(const std::string& name) {
    ensureWorkstation(workstationRootPath());
    ProfileStore store;
    // The name is resolved before deletion because afterwards the stored spelling could no longer
    // be looked up for the return value.
    std::string stored = storedName(store, name);
    HRESULT result = store.deleteProfile(stored);
    if (FAILED(result)) failWithResult("cannot delete the profile from the registry", result);
    return utf8OfAnsi(stored);
}

std::string setDefaultProfile(const std::string& name) {
    ensureWorkstation(workstationRootPath());
    ProfileStore store;
    std::string stored = storedName(store, name);
    HRESULT result = store.setDefaultProfile(stored);
    if (FAILED(result)) failWithResult("cannot make the profile the default in the registry", result);
    return utf8OfAnsi(stored);
}

}  // namespace mapiemu::admin
