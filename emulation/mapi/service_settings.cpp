/*
 * Keeps the list of settings each service needs in one function, which both the completeness check
 * and the console dialog walk, so a setting added there is asked for and checked alike.
 */
#include "emulation/mapi/service_settings.h"

namespace mapiemu {

// The name must match exactly, case included. Any other name gives an empty list, so that service
// counts as configured and its dialog asks nothing.
std::vector<ServiceSetting> serviceSettings(const std::string& serviceName) {
    if (serviceName == "MSEMS")
        return {{PR_PROFILE_UNRESOLVED_NAME, "Mailbox: "}, {PR_PROFILE_UNRESOLVED_SERVER, "Microsoft Exchange server: "}};
    if (serviceName == "MSPST MS") return {{PR_PST_PATH, "Personal Folders file: "}};
    return {};
}

bool isServiceConfigured(const std::string& serviceName, const PropertyBag& properties) {
    for (const ServiceSetting& setting : serviceSettings(serviceName)) {
        const Property* value = properties.find(setting.tag);
        if (!value || value->bytes.empty()) return false;
    }
    return true;
}

// On cancel the answers given so far stay in settings, so callers should use them only after S_OK.
HRESULT askServiceSettings(ConsoleDialog& dialog, const std::string& serviceName, std::vector<Property>& settings) {
    settings.clear();
    for (const ServiceSetting& setting : serviceSettings(serviceName)) {
        std::string answer;
        if (!dialog.ask(setting.prompt, answer)) return MAPI_E_USER_CANCEL;
        settings.push_back(Property::text(setting.tag, answer));
    }
    return S_OK;
}

}  // namespace mapiemu
