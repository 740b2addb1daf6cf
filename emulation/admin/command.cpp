#include "emulation/admin/command.h"

namespace mapiemu::admin {

namespace {

// Filled by the static registrations of the command files, before main.
std::vector<AdminCommand>& registeredCommands() {
    static std::vector<AdminCommand> commands;
    return commands;
}

}  // namespace

AdminCommandRegistration::AdminCommandRegistration(const AdminCommand& command) {
    registeredCommands().push_back(command);
}

const std::vector<AdminCommand>& adminCommands() { return registeredCommands(); }

}  // namespace mapiemu::admin
