// mapiemu profile: the administrator's way to the workstation's MAPI
// profiles (emulation/admin/operations/profiles.h).
#include <cstdio>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/admin/operations/profiles.h"

namespace mapiemu::admin {

namespace {

// Each line of the text carries its own indentation and newline; a change to a subcommand's
// arguments has to be made here and in its handler's usage message.
const char* const kUsage =
    "  profile add NAME --exchange SERVER MAILBOX\n"
    "      make a MAPI profile with the Microsoft Exchange Server service (MSEMS)\n"
    "      for the mailbox MAILBOX on SERVER (both must exist, see mailbox add); the\n"
    "      first profile becomes the default\n"
    "  profile add NAME --pst PATH\n"
    "      make a MAPI profile with a Personal Folders service (MSPST MS) keeping\n"
    "      its folders at PATH (C:\\..., or a host path, kept as its Z:\\ path)\n"
    "  profile list\n"
    "      one line per profile (the default one marked), then its services\n"
    "  profile remove NAME\n"
    "      delete the profile and its services\n"
    "  profile default NAME\n"
    "      make the profile the default one\n";

// Covers mistakes in the command line itself. Refusals by the operations are AdminError
// exceptions, which no handler here catches, so they pass through to the caller of runProfile.
int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu profile: %s\n", message.c_str());
    return 1;
}

int addProfile(const std::vector<std::string>& arguments) {
    // The word "add" is already gone, so the name is at index 0 and the option at index 1: "work
    // --exchange EX1 anna" has four arguments, "work --pst C:\\a.pst" three.
    bool exchange = arguments.size() == 4 && arguments[1] == "--exchange";
    bool personalFolders = arguments.size() == 3 && arguments[1] == "--pst";
    if (!exchange && !personalFolders)
        return badInput("usage: profile add NAME --exchange SERVER MAILBOX | profile add NAME --pst PATH");
    if (exchange) {
        addExchangeProfile(arguments[0], arguments[2], arguments[3]);
        // Reached only when the profile was made, as a refusal or failure throws first.
        std::printf("Made the profile \"%s\" for the mailbox %s on %s.\n", arguments[0].c_str(), arguments[3].c_str(),
                    arguments[2].c_str());
    } else {
        // MAPI keeps a Windows path; a host file is reached through Z:.
        std::string path = windowsPathOfArgument(arguments[2]);
        addPersonalFoldersProfile(arguments[0], path);
        std::printf("Made the profile \"%s\" with the Personal Folders at %s.\n", arguments[0].c_str(), path.c_str());
    }
    return 0;
}

int listProfiles(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) return badInput("usage: profile list");
    // The admin:: prefix is needed: a plain listProfiles would find this handler, which hides the
    // operation of the same name. The same holds for removeProfile below.
    for (const ProfileSummary& profile : admin::listProfiles()) {
        std::printf("%s%s\n", profile.name.c_str(), profile.isDefault ? " (default)" : "");
        for (const std::string& service : profile.services) std::printf("  %s\n", service.c_str());
    }
    return 0;
}

int removeProfile(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return badInput("usage: profile remove NAME");
    // The operation runs while printf's arguments are evaluated, so nothing is printed if it
    // throws. The name shown is the stored spelling, which may differ in case from the one typed.
    std::printf("Removed the profile \"%s\".\n", admin::removeProfile(arguments[0]).c_str());
    return 0;
}

int makeDefault(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return badInput("usage: profile default NAME");
    std::printf("The profile \"%s\" is the default.\n", setDefaultProfile(arguments[0]).c_str());
    return 0;
}

int runProfile(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return badInput("usage: profile add|list|remove|default ...");
    // The check for an empty list above keeps begin() + 1 within range.
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "add") return addProfile(rest);
    if (arguments[0] == "list") return listProfiles(rest);
    if (arguments[0] == "remove") return removeProfile(rest);
    if (arguments[0] == "default") return makeDefault(rest);
    return badInput("unknown subcommand \"" + arguments[0] + "\"; add, list, remove or default");
}

// Constructed during static initialisation, this object hands over the command's name, usage text
// and handler. Everything else here is in the unnamed namespace, so this is the way the command is
// reached.
const AdminCommandRegistration registration({"profile", kUsage, runProfile});

}  // namespace

}  // namespace mapiemu::admin
