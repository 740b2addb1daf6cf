// The message services this workstation has installed, as the MAPI service
// file C:\Windows\system32\mapisvc.inf describes them: a service is there
// when [Services] lists it and it has a section of its own.
#pragma once

#include <string>
#include <vector>

#include "emulation/core/properties.h"

namespace mapiemu {

struct ServiceDescription {
    std::string name;         // "MSEMS"
    std::string displayName;  // its PR_DISPLAY_NAME, else the [Services] entry
    bool hasOwnDisplayName = false;  // the section names PR_DISPLAY_NAME itself
    ULONG resourceFlags = 0;  // PR_RESOURCE_FLAGS, from SERVICE_* names
    std::string dllName;      // PR_SERVICE_DLL_NAME
    std::string entryName;    // PR_SERVICE_ENTRY_NAME
};

// The Windows path of the service file MAPI reads.
std::string serviceFilePath();

// False when the service file does not describe `service`.
bool describeService(const std::string& service, ServiceDescription& description);

// The services the file names under [Default Services], in its order.
std::vector<std::string> defaultServices();

// What a new service key holds besides its name: display name, resource
// flags, DLL and entry names.
std::vector<Property> servicePropertiesOf(const ServiceDescription& description);

}  // namespace mapiemu
