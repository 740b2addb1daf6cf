// What a message service's configuration dialog asks for, on the console:
// for MSEMS the mailbox and the server, for a Personal Folders service its
// file.
#pragma once

#include <string>
#include <vector>

#include "emulation/core/properties.h"
#include "emulation/mapi/console_dialog.h"

namespace mapiemu {

struct ServiceSetting {
    ULONG tag;
    const char* prompt;
};

std::vector<ServiceSetting> serviceSettings(const std::string& serviceName);

// Whether every setting the service needs is there and not empty.
bool isServiceConfigured(const std::string& serviceName, const PropertyBag& properties);

// Asks each setting in turn; MAPI_E_USER_CANCEL at the end of input.
HRESULT askServiceSettings(ConsoleDialog& dialog, const std::string& serviceName, std::vector<Property>& settings);

}  // namespace mapiemu
