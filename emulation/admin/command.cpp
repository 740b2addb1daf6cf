/*
 * Collects the subcommands and interprets file arguments for them. Static registration objects add
 * their commands to one shared list, which main later searches and prints. The path functions sort
 * an argument by its drive letter, and the Windows form builds on the host form.
 */
#include "emulation/admin/command.h"

#include "emulation/core/workstation.h"

namespace mapiemu::admin {

namespace {

// Filled by the static registrations of the command files, before main.
std::vector<AdminCommand>& registeredCommands() {
    // A function-local static is built on first use, so registrations from other source files work
    // in whatever order they are initialized.
    static std::vector<AdminCommand> commands;
    return commands;
}

}  // namespace

AdminCommandRegistration::AdminCommandRegistration(const AdminCommand& command) {
    registeredCommands().push_back(command);
}

const std::vector<AdminCommand>& adminCommands() { return registeredCommands(); }

namespace {

bool isDrivePath(const std::string& argument) {
    return argument.size() >= 2 && argument[1] == ':' &&
           ((argument[0] >= 'a' && argument[0] <= 'z') || (argument[0] >= 'A' && argument[0] <= 'Z'));
}

}  // namespace

std::filesystem::path hostPathOfArgument(const std::string& argument) {
    if (isDrivePath(argument)) return hostPathOf(argument);
    // With the error code, a failure falls back to the path as typed instead of throwing.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    return error ? std::filesystem::path(argument) : absolute;
}

std::string windowsPathOfArgument(const std::string& argument) {
    if (isDrivePath(argument)) return argument;
    std::string path = "Z:" + hostPathOfArgument(argument).lexically_normal().string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace mapiemu::admin
