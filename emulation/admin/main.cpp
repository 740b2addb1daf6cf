// mapiemu [--root DIR] COMMAND ...: the administrator's command for the
// emulated workstation. The commands register themselves (command.h).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

#include "emulation/admin/command.h"
#include "emulation/exchange/transport.h"
#include "emulation/admin/operations/admin_error.h"
#include "emulation/win32/registry_hive.h"

namespace {

using mapiemu::admin::AdminCommand;

void printUsage(std::FILE* stream) {
    std::fputs("usage: mapiemu [--root DIR] COMMAND [ARGUMENTS...]\n"
               "The workstation is DIR, else $MAPIEMU_ROOT, else ~/.local/share/pelmora/workstation.\n"
               "\n"
               "  help\n"
               "      list the commands\n",
               stream);
    // Copied because the shared list is const. Its order follows static initialization across
    // source files, which the language leaves open, so the copy is sorted by name for stable
    // output.
    std::vector<AdminCommand> commands = mapiemu::admin::adminCommands();
    // Making one side a std::string compares the texts; two const char* would compare addresses.
    std::sort(commands.begin(), commands.end(),
              [](const AdminCommand& left, const AdminCommand& right) { return std::string(left.name) < right.name; });
    for (const AdminCommand& command : commands) std::fputs(command.usage, stream);
}

// The returned pointer points into the shared list and stays valid because registrations happen
// before main, so the vector no longer grows.
const AdminCommand* findCommand(const std::string& name) {
    for (const AdminCommand& command : mapiemu::admin::adminCommands())
        if (name == command.name) return &command;
    return nullptr;
}

bool useRoot(const std::string& directory) {
    if (directory.empty()) {
        std::fputs("mapiemu: --root needs a directory\n", stderr);
        return false;
    }
    std::error_code error;
    // Made absolute so that the root keeps its meaning even if the current directory changes; if
    // that fails, the directory is used as typed.
    std::filesystem::path root = std::filesystem::absolute(directory, error);
    ::setenv("MAPIEMU_ROOT", (error ? std::filesystem::path(directory) : root).c_str(), 1);
    return true;
}

int run(const std::vector<std::string>& words) {
    size_t next = 0;
    // Options are read only up to the first word without "--". In "--root /tmp/ws deliver S A
    // m.eml --read" the last word therefore reaches deliver untouched.
    while (next < words.size() && words[next].compare(0, 2, "--") == 0) {
        const std::string& option = words[next];
        if (option == "--root") {
            if (next + 1 == words.size()) {
                std::fputs("mapiemu: --root needs a directory\n", stderr);
                return 1;
            }
            if (!useRoot(words[next + 1])) return 1;
            next += 2;
        } else if (option.compare(0, 7, "--root=") == 0) {
            // Seven is the length of "--root=", so "--root=/tmp/ws" yields "/tmp/ws"; a bare
            // "--root=" yields an empty name, which useRoot refuses.
            if (!useRoot(option.substr(7))) return 1;
            ++next;
        } else if (option == "--help") {
            printUsage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "mapiemu: unknown option \"%s\"\n", option.c_str());
            return 1;
        }
    }
    // A missing command is bad input, so the usage goes to stderr with status 1; help that was
    // asked for goes to stdout with 0.
    if (next == words.size()) {
        printUsage(stderr);
        return 1;
    }
    const std::string& name = words[next];
    std::vector<std::string> arguments(words.begin() + static_cast<long>(next) + 1, words.end());
    // Answered before the lookup, so help works without opening the workstation.
    if (name == "help") {
        printUsage(stdout);
        return 0;
    }
    const AdminCommand* command = findCommand(name);
    // Every command opens the workstation; what a dead sender left is delivered first.
    if (command) mapiemu::completeUnfinishedSubmissions();
    if (!command) {
        std::fprintf(stderr, "mapiemu: unknown command \"%s\"; \"mapiemu help\" lists the commands\n", name.c_str());
        return 1;
    }
    int status = 0;
    try {
        status = command->run(arguments);
    } catch (const mapiemu::admin::AdminError& refusal) {
        std::fprintf(stderr, "mapiemu %s: %s\n", command->name, refusal.what());
        // Bad input maps to 1 and other refusals to 2, as command.h promises. Exceptions of other
        // types pass this handler and are printed by main.
        status = refusal.kind() == mapiemu::admin::AdminError::Kind::BadInput ? 1 : 2;
    }
    // A command that met a damaged hive says which file and line, whatever
    // else it made of the registry's error.
    std::string problem = mapiemu::takeRegistryProblem();
    if (problem.empty()) return status;
    std::fprintf(stderr, "mapiemu: %s\n", problem.c_str());
    // A registry problem turns success into 2 but never replaces a status that already reports
    // failure.
    return status == 0 ? 2 : status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "mapiemu: %s\n", failure.what());
        return 2;
    }
}
