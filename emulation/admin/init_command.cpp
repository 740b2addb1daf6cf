// mapiemu init and mapiemu reset: a fresh workstation in the root.
#include <cstdio>
#include <string>

#include "emulation/admin/command.h"
#include "emulation/core/workstation.h"

namespace mapiemu::admin {

namespace {

namespace fs = std::filesystem;

int runInit(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        std::fputs("mapiemu init: takes no arguments\n", stderr);
        return 1;
    }
    fs::path root = workstationRootPath();
    // True means a workstation was made just now. False covers both an existing one and a failure,
    // so the registry directory is looked at next to tell them apart.
    if (ensureWorkstation(root)) {
        std::printf("Made a fresh workstation in %s.\n", root.c_str());
        return 0;
    }
    std::error_code error;
    // The error code keeps an unreadable root from throwing; it then counts as no directory and
    // ends in the failure message with status 2.
    if (fs::is_directory(root / "registry", error)) {
        std::printf("%s already holds a workstation; left it as it is.\n", root.c_str());
        return 0;
    }
    std::fprintf(stderr, "mapiemu init: cannot make a workstation in %s\n", root.c_str());
    return 2;
}

// What a workstation is made of; a root may hold other files of its owner,
// and those stay.
bool isWorkstationPart(const std::string& name) {
    if (name == "registry" || name == "registry.new" || name == "exchange" || name == "faults" ||
        name == "faults.lock")
        return true;
    // Matches one lower-case drive letter after the prefix: "drive_c" has seven characters and
    // passes, while "drive_C" and "drive_cc" do not and would be kept.
    return name.size() == 7 && name.compare(0, 6, "drive_") == 0 && name[6] >= 'a' && name[6] <= 'z';
}

int runReset(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        std::fputs("mapiemu reset: takes no arguments\n", stderr);
        return 1;
    }
    fs::path root = workstationRootPath();
    std::error_code error;
    // Guards against a mistyped root: a directory that has files but no registry is refused before
    // anything is deleted. A missing or empty root passes, as there is nothing to lose, and the
    // reset then works like init.
    if (fs::exists(root, error) && !fs::is_directory(root / "registry", error) && !fs::is_empty(root, error)) {
        std::fprintf(stderr, "mapiemu reset: %s holds no workstation; left it as it is\n", root.c_str());
        return 1;
    }
    // The registry goes first: until the fresh one is in place the root is no
    // workstation, rather than half of an old one.
    fs::remove_all(root / "registry", error);
    // The other parts are touched only once the registry is gone, and a root that does not exist
    // has nothing to list.
    if (!error && fs::exists(root, error))
        for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error))
            if (isWorkstationPart(entry->path().filename().string())) {
                std::error_code removal;
                fs::remove_all(entry->path(), removal);
                if (removal) error = removal;
            }
    // ensureWorkstation can fail without setting the error code, so the message adds a system
    // reason only when there is one.
    if (error || !ensureWorkstation(root)) {
        std::fprintf(stderr, "mapiemu reset: cannot make a fresh workstation in %s%s%s\n", root.c_str(),
                     error ? ": " : "", error ? error.message().c_str() : "");
        return 2;
    }
    std::printf("Made a fresh workstation in %s.\n", root.c_str());
    return 0;
}

// Two registrations in one file put "init" and "reset" into the list as separate commands, each
// with its own usage text and function.
const AdminCommandRegistration initRegistration({
    "init",
    "  init\n"
    "      make a fresh workstation: empty registry hives, drive C: with the\n"
    "      stock mapisvc.inf, no profiles (an existing one is left alone)\n",
    runInit,
});

const AdminCommandRegistration resetRegistration({
    "reset",
    "  reset\n"
    "      make a fresh workstation in place of the one in the root: its\n"
    "      registry, drives, mailboxes and fault plan go, other files stay\n",
    runReset,
});

}  // namespace

}  // namespace mapiemu::admin
