// mapiemu fault: plans failures of emulated calls for tests (the file
// format is in emulation/core/faults.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/core/faults.h"
#include "emulation/core/workstation.h"

namespace mapiemu::admin {

namespace {

const char* const kUsage =
    "  fault add CALL HRESULT [NTH]\n"
    "      make the emulated CALL (MAPILogonEx, IMessage::SubmitMessage ...) answer\n"
    "      HRESULT (hexadecimal, 0x8004010F), every time or only its NTH time\n"
    "      from now in each process\n"
    "  fault clear\n"
    "      plan no failures\n";

int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu fault: %s\n", message.c_str());
    return 1;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "mapiemu fault: %s: %s\n", message.c_str(), std::strerror(errno));
    return 2;
}

bool isCallName(const std::string& call) {
    if (call.empty() || call[0] == '#') return false;
    for (char c : call)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    return true;
}

int addFault(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || arguments.size() > 3) return badInput("usage: fault add CALL HRESULT [NTH]");
    const std::string& call = arguments[0];
    if (!isCallName(call)) return badInput("\"" + call + "\" is not the name of a call");
    HRESULT result = S_OK;
    if (!parseFaultResult(arguments[1], result))
        return badInput("\"" + arguments[1] + "\" is not a hexadecimal HRESULT such as 0x8004010F");
    char line[160];
    std::snprintf(line, sizeof line, " 0x%08X", static_cast<unsigned>(result));
    std::string entry = call + line;
    if (arguments.size() == 3) {
        const std::string& nth = arguments[2];
        char* end = nullptr;
        errno = 0;
        long occurrence = std::strtol(nth.c_str(), &end, 10);
        if (nth.empty() || *end || errno || occurrence < 1)
            return badInput("\"" + nth + "\" is not an occurrence (1 for the first call)");
        entry += " " + std::to_string(occurrence);
    }

    std::filesystem::path plan = workstationRoot() / "faults";
    FileLock lock(plan);
    std::string contents;
    if (std::filesystem::exists(plan) && !readWholeFile(plan, contents)) return failure("cannot read " + plan.string());
    if (!contents.empty() && contents.back() != '\n') contents += '\n';
    contents += entry + "\n";
    if (!writeFileAtomically(plan, contents)) return failure("cannot write " + plan.string());
    return 0;
}

int clearFaults(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) return badInput("usage: fault clear");
    std::filesystem::path plan = workstationRoot() / "faults";
    FileLock lock(plan);
    std::error_code error;
    std::filesystem::remove(plan, error);
    if (error) {
        errno = error.value();
        return failure("cannot remove " + plan.string());
    }
    return 0;
}

int runFault(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return badInput("usage: fault add|clear ...");
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "add") return addFault(rest);
    if (arguments[0] == "clear") return clearFaults(rest);
    return badInput("unknown subcommand \"" + arguments[0] + "\"; add or clear");
}

const AdminCommandRegistration registration({"fault", kUsage, runFault});

}  // namespace

}  // namespace mapiemu::admin
