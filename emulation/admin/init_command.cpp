// mapiemu init: a fresh workstation in the root.
#include <cstdio>

#include "emulation/admin/command.h"
#include "emulation/core/workstation.h"

namespace mapiemu::admin {

namespace {

int runInit(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) {
        std::fputs("mapiemu init: takes no arguments\n", stderr);
        return 1;
    }
    std::filesystem::path root = workstationRootPath();
    if (ensureWorkstation(root)) {
        std::printf("Made a fresh workstation in %s.\n", root.c_str());
        return 0;
    }
    std::error_code error;
    if (std::filesystem::is_directory(root / "registry", error)) {
        std::printf("%s already holds a workstation; left it as it is.\n", root.c_str());
        return 0;
    }
    std::fprintf(stderr, "mapiemu init: cannot make a workstation in %s\n", root.c_str());
    return 2;
}

const AdminCommandRegistration registration({
    "init",
    "  init\n"
    "      make a fresh workstation: empty registry hives, drive C: with the\n"
    "      stock mapisvc.inf, no profiles (an existing one is left alone)\n",
    runInit,
});

}  // namespace

}  // namespace mapiemu::admin
