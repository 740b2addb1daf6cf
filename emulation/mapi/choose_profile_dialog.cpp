#include "emulation/mapi/choose_profile_dialog.h"

#include <optional>
#include <vector>

#include "emulation/mapi/console_dialog.h"
#include "emulation/mapi/profile_store.h"
#include "emulation/mapi/profile_wizard.h"

namespace mapiemu {

HRESULT chooseProfile(std::string& profileName) {
    ConsoleDialog dialog;
    ProfileStore store;
    std::vector<std::string> names;
    HRESULT result = store.profileNames(names);
    if (FAILED(result)) return result;
    std::string listing = "Choose Profile\n";
    for (const std::string& name : names) listing += "  " + name + "\n";
    if (names.empty()) listing += "  (no profiles)\n";
    dialog.say(listing);
    for (;;) {
        std::string answer;
        if (!dialog.ask("Profile Name (or \"new\"): ", answer)) return MAPI_E_USER_CANCEL;
        if (answer == "new") {
            // The "New" button: the wizard makes an Exchange profile.
            ProfileWizard wizard(dialog);
            return wizard.run({"MSEMS"}, profileName);
        }
        if (std::optional<std::string> stored = store.findProfile(answer)) {
            profileName = *stored;
            return S_OK;
        }
        dialog.say("There is no profile named \"" + answer + "\".\n");
    }
}

}  // namespace mapiemu
