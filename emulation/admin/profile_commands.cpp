// mapiemu profile: the administrator's way to the workstation's MAPI
// profiles. It writes them as MAPI keeps them, without asking mapisvc.inf,
// so a fresh workstation gets an Exchange profile before any setup ran.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/core/workstation.h"
#include "emulation/exchange/ansi_text.h"
#include "emulation/mapi/profile_store.h"
#include "emulation/mapi/service_catalog.h"
#include "emulation/mapi/service_settings.h"

namespace mapiemu::admin {

namespace {

const char* const kUsage =
    "  profile add NAME --exchange SERVER MAILBOX\n"
    "      make a MAPI profile with the Microsoft Exchange Server service (MSEMS)\n"
    "      for the mailbox MAILBOX on SERVER; the first profile becomes the default\n"
    "  profile add NAME --pst PATH\n"
    "      make a MAPI profile with a Personal Folders service (MSPST MS) keeping\n"
    "      its folders at PATH (C:\\... or a host path)\n"
    "  profile list\n"
    "      one line per profile (the default one marked), then its services\n"
    "  profile remove NAME\n"
    "      delete the profile and its services\n";

int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu profile: %s\n", message.c_str());
    return 1;
}

int failure(const std::string& message, HRESULT result) {
    std::fprintf(stderr, "mapiemu profile: %s (0x%08X%s)\n", message.c_str(), static_cast<unsigned>(result),
                 result == MAPI_E_NO_ACCESS ? ", access denied" : "");
    return 2;
}

// A service as the service file describes it; the usual description when the
// file lacks it (a fresh workstation has no Exchange service).
ServiceDescription describedService(const std::string& name) {
    ServiceDescription description;
    if (describeService(name, description)) return description;
    description.name = name;
    description.hasOwnDisplayName = true;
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

int addProfile(const std::vector<std::string>& arguments) {
    bool exchange = arguments.size() == 4 && arguments[1] == "--exchange";
    bool personalFolders = arguments.size() == 3 && arguments[1] == "--pst";
    if (!exchange && !personalFolders)
        return badInput("usage: profile add NAME --exchange SERVER MAILBOX | profile add NAME --pst PATH");
    // Words from the command line are UTF-8; the profiles keep ANSI texts.
    const std::string name = ansiFromUtf8(arguments[0]);
    std::vector<std::string> settings;
    for (size_t i = 2; i < arguments.size(); ++i) settings.push_back(ansiFromUtf8(arguments[i]));
    if (!isValidProfileName(name))
        return badInput("\"" + arguments[0] + "\" is not a profile name: 1 to 64 characters, no backslash");
    for (const std::string& setting : settings)
        if (setting.empty()) return badInput("the service's settings must not be empty");
    ProfileStore store;
    if (std::optional<std::string> existing = store.findProfile(name))
        return badInput("a profile named \"" + utf8FromAnsi(*existing) + "\" exists already");

    ServiceDescription service = describedService(exchange ? "MSEMS" : "MSPST MS");
    std::vector<Property> properties = servicePropertiesOf(service);
    if (exchange) {
        properties.push_back(Property::text(PR_PROFILE_UNRESOLVED_NAME, settings[1]));
        properties.push_back(Property::text(PR_PROFILE_UNRESOLVED_SERVER, settings[0]));
    } else {
        properties.push_back(Property::text(PR_PST_PATH, settings[0]));
    }
    HRESULT result = store.createProfile(name);
    if (FAILED(result)) return failure("cannot create the profile in the registry", result);
    MAPIUID uid;
    if (FAILED(result = store.createService(name, service.name, properties, uid))) {
        store.deleteProfile(name);
        return failure("cannot add the service to the profile", result);
    }
    if (exchange)
        std::printf("Made the profile \"%s\" for the mailbox %s on %s.\n", arguments[0].c_str(), arguments[3].c_str(),
                    arguments[2].c_str());
    else
        std::printf("Made the profile \"%s\" with the Personal Folders at %s.\n", arguments[0].c_str(),
                    arguments[2].c_str());
    return 0;
}

std::string serviceLine(const PropertyBag& service) {
    const Property* name = service.find(PR_SERVICE_NAME);
    std::string line = "  " + (name ? name->bytes : std::string("(unnamed service)"));
    if (const Property* display = service.find(PR_DISPLAY_NAME)) line += " (" + display->bytes + ")";
    if (name) {
        for (const ServiceSetting& setting : serviceSettings(name->bytes)) {
            const Property* value = service.find(setting.tag);
            std::string label = setting.prompt;
            label = label.substr(0, label.find(':'));
            line += ", " + label + " " + (value && !value->bytes.empty() ? value->bytes : std::string("(not set)"));
        }
    }
    return line;
}

int listProfiles(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) return badInput("usage: profile list");
    ProfileStore store;
    std::vector<std::string> names;
    HRESULT result = store.profileNames(names);
    if (FAILED(result)) return failure("cannot read the profiles from the registry", result);
    std::optional<std::string> defaultName = store.defaultProfile();
    for (const std::string& name : names) {
        std::printf("%s%s\n", utf8FromAnsi(name).c_str(), defaultName && *defaultName == name ? " (default)" : "");
        std::vector<MAPIUID> uids;
        if (FAILED(result = store.services(name, uids)))
            return failure("cannot read the services of \"" + utf8FromAnsi(name) + "\"", result);
        for (const MAPIUID& uid : uids) {
            PropertyBag service;
            if (SUCCEEDED(store.serviceProperties(name, uid, service))) std::printf("%s\n", utf8FromAnsi(serviceLine(service)).c_str());
        }
    }
    return 0;
}

int removeProfile(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return badInput("usage: profile remove NAME");
    ProfileStore store;
    std::optional<std::string> stored = store.findProfile(ansiFromUtf8(arguments[0]));
    if (!stored) return badInput("there is no profile named \"" + arguments[0] + "\"");
    HRESULT result = store.deleteProfile(*stored);
    if (FAILED(result)) return failure("cannot delete the profile from the registry", result);
    std::printf("Removed the profile \"%s\".\n", utf8FromAnsi(*stored).c_str());
    return 0;
}

int runProfile(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return badInput("usage: profile add|list|remove ...");
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    ensureWorkstation(workstationRootPath());
    if (arguments[0] == "add") return addProfile(rest);
    if (arguments[0] == "list") return listProfiles(rest);
    if (arguments[0] == "remove") return removeProfile(rest);
    return badInput("unknown subcommand \"" + arguments[0] + "\"; add, list or remove");
}

const AdminCommandRegistration registration({"profile", kUsage, runProfile});

}  // namespace

}  // namespace mapiemu::admin
