// One subcommand of the mapiemu admin command. Each file of this folder
// registers its commands with a static AdminCommandRegistration.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mapiemu::admin {

struct AdminCommand {
    const char* name;   // first word after the options: "profile", "reg", ...
    const char* usage;  // lines shown by "mapiemu help", each ending in '\n'
    // Runs with the words after the name; the root is already in
    // $MAPIEMU_ROOT. Prints its own messages; returns the exit status
    // (0 success, 1 bad input, 2 failure). An AdminError it lets through is
    // printed as "mapiemu NAME: ..." with the status of its kind.
    int (*run)(const std::vector<std::string>& arguments);
};

class AdminCommandRegistration {
public:
    explicit AdminCommandRegistration(const AdminCommand& command);
};

const std::vector<AdminCommand>& adminCommands();

// A file named on mapiemu's command line, as the shell it was typed in means
// it: a Windows path ("C:\mail\a.eml") on the workstation's drives, any other
// a host path.
std::filesystem::path hostPathOfArgument(const std::string& argument);

// The same file as a Windows path: a host path becomes its Z: path.
std::string windowsPathOfArgument(const std::string& argument);

}  // namespace mapiemu::admin
