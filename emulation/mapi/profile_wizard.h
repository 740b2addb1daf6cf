// The profile wizard on the console: the new profile's name, then the
// settings of each service it is to hold. The profile is made only once
// every answer is in, and taken away again if a service cannot be added.
#pragma once

#include <string>
#include <vector>

#include "emulation/mapi/console_dialog.h"
#include "mapiemu/mapi.h"

namespace mapiemu {

class ProfileWizard {
public:
    explicit ProfileWizard(ConsoleDialog& dialog) : dialog_(dialog) {}

    // MAPI_E_NOT_FOUND when the service file lacks one of the services,
    // MAPI_E_USER_CANCEL when the input ends first.
    HRESULT run(const std::vector<std::string>& services, std::string& profileName);

private:
    HRESULT askProfileName(std::string& profileName);

    ConsoleDialog& dialog_;
};

}  // namespace mapiemu
