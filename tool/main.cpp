// Tarnwick: prepares a workstation for Microsoft Exchange mail, one action
// per run.
#include <cstdio>

#include "tool/mail_client.h"
#include "tool/profile_creation.h"
#include "tool/service_file_patch.h"
#include "tool/util/arg_parser.h"

namespace {

// Ties one way of creating a profile to its two verdict lines, so that runProfileMethod can treat
// all three alike.
struct ProfileMethod {
    bool (*create)();
    const char* success;
    const char* failure;
};

constexpr ProfileMethod kLogonMethod = {createProfileWithLogon, "Profile created successfully using MAPILogonEx.",
                                        "Failed to create profile with MAPILogonEx."};
constexpr ProfileMethod kWizardMethod = {createProfileWithWizard,
                                         "Profile created successfully using LAUNCHWIZARDENTRY.",
                                         "Failed to create profile with LAUNCHWIZARDENTRY."};
constexpr ProfileMethod kProfAdminMethod = {createProfileWithProfAdmin,
                                            "Profile created successfully using IProfAdmin interface.",
                                            "Failed to create profile with IProfAdmin interface."};

// A profile that was not created gives -1, distinct from the 1 that main returns for a rejected
// command line.
int runProfileMethod(const ProfileMethod& method) {
    bool created = method.create();
    std::printf("%s\n", created ? method.success : method.failure);
    std::fflush(stdout);
    return created ? 0 : -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The parser writes 1 through the pointers in the table below, so a zero left here means the
    // option was not given. They are ints because a flag is stored through an int pointer.
    int useLogon = 0, useWizard = 0, useProfAdmin = 0, forceClient = 0, checkClient = 0, patchFile = 0;
    int longHelp = 0, shortHelp = 0;
    const ARG_ENTRY options[] = {
        {"x", ARG_FLAG, &useLogon, "Use MAPILogonEx.", 0},
        {"w", ARG_FLAG, &useWizard, "Use LAUNCHWIZARDENTRY.", 0},
        {"i", ARG_FLAG, &useProfAdmin, "Use IProfAdmin interface.", 0},
        {"f", ARG_FLAG, &forceClient, "Force email client to MS Outlook.", 0},
        {"c", ARG_FLAG, &checkClient, "Check default email client.", 0},
        {"p", ARG_FLAG, &patchFile, "Patch the mapisvc.inf.", 0},
        {"help", ARG_FLAG, &longHelp, "This help screen.", 0},
        {"h", ARG_FLAG, &shortHelp, "This help screen.", 0},
    };
    constexpr int kOptionCount = sizeof options / sizeof options[0];

    ArgParser parser;
    ARG_OPTIONS parseOptions = {ARG_PRINT_USAGE, 0, 0};
    // Runs before any action, so one unknown option ends the run even among valid ones. The parser
    // has already printed the usage when an error code arrives here; a run without arguments ends
    // this way too, with code 1.
    int parsed = parser.parse(argc, argv, options, kOptionCount, '-', &parseOptions);
    if (parsed != 0) {
        std::printf("ERROR: %s\n", argErrorText(parsed));
        return 1;
    }

    // Actions are never combined: several options ask for the wizard.
    if (argc > 2) return runProfileMethod(kWizardMethod);

    // Here argc is 2, so exactly one option was given and the order of these tests decides
    // nothing. The client and patch actions return nothing and end in exit code 0 whatever they
    // print.
    if (forceClient) {
        forceMailClient();
    } else if (checkClient) {
        checkMailClient();
    } else if (patchFile) {
        patchServiceFile();
    } else if (useLogon) {
        return runProfileMethod(kLogonMethod);
    } else if (useWizard) {
        return runProfileMethod(kWizardMethod);
    } else if (useProfAdmin) {
        return runProfileMethod(kProfAdminMethod);
    } else if (longHelp || shortHelp) {
        // Relies on the prefix and flags that parse stored in the object.
        parser.printUsage(options, kOptionCount, argv[0]);
    }
    return 0;
}
