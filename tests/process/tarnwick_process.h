// Running the built tarnwick against a fresh emulated workstation.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/workstation.h"

namespace tarnwicktest {

inline testsupport::ProcessResult runTarnwick(const testsupport::FreshWorkstation& workstation,
                                              const std::vector<std::string>& arguments,
                                              const std::string& input = "") {
    std::vector<std::string> argv{PELMORA_TARNWICK};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::runProcess(argv, workstation.root(), input);
}

// Runs tarnwick as a user in its own folder would start it: as ./tarnwick.
inline testsupport::ProcessResult runFromItsFolder(const testsupport::FreshWorkstation& workstation,
                                                   const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"./tarnwick"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::runProcess(argv, workstation.root(), "", std::filesystem::path(PELMORA_TARNWICK).parent_path());
}

// The listing the parser writes to standard error, naming the program so.
inline std::string usageListing(const std::string& programName) {
    return "\nUsage: " + programName +
           " [OPTION]...\n\n"
           " -x                    Use MAPILogonEx.\n"
           " -w                    Use LAUNCHWIZARDENTRY.\n"
           " -i                    Use IProfAdmin interface.\n"
           " -f                    Force email client to MS Outlook.\n"
           " -c                    Check default email client.\n"
           " -p                    Patch the mapisvc.inf.\n"
           " -help                 This help screen.\n"
           " -h                    This help screen.\n";
}

inline std::string fixture(const std::string& name) {
    return testsupport::readFile(std::filesystem::path(PELMORA_SOURCE_DIR) / "tests/process/fixtures" / name);
}

// The service file where a fresh workstation keeps it, C:\Windows\system32.
inline std::filesystem::path serviceFile(const testsupport::FreshWorkstation& workstation) {
    return workstation.driveC("Windows/system32/mapisvc.inf");
}

// Makes the workstation's root; the first mapiemu call creates the stock files.
inline void initialise(const testsupport::FreshWorkstation& workstation) {
    testsupport::mapiemu(workstation.root(), {"init"});
}

}  // namespace tarnwicktest
