// mapiemu fault: plans failures of emulated calls for tests (the file
// format is in emulation/core/faults.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulation/admin/command.h"
#include "emulation/admin/operations/fault_plan.h"
#include "emulation/core/faults.h"

namespace mapiemu::admin {

namespace {

const char* const kUsage =
    "  fault add CALL HRESULT [NTH]\n"
    "      make the emulated CALL (MAPILogonEx, IMessage::SubmitMessage ...; a\n"
    "      name the workstation lacks is refused with the list of its calls) answer\n"
    "      HRESULT (hexadecimal, 0x8004010F), every time or only its NTH time\n"
    "      from now in each process\n"
    "  fault clear\n"
    "      plan no failures\n";

int badInput(const std::string& message) {
    std::fprintf(stderr, "mapiemu fault: %s\n", message.c_str());
    return 1;
}

int addFault(const std::vector<std::string>& arguments) {
    // Guarantees that the first two words exist before they are indexed below.
    if (arguments.size() < 2 || arguments.size() > 3) return badInput("usage: fault add CALL HRESULT [NTH]");
    checkFaultCall(arguments[0]);
    HRESULT result = S_OK;
    if (!parseFaultResult(arguments[1], result))
        return badInput("\"" + arguments[1] + "\" is not a hexadecimal HRESULT such as 0x8004010F");
    // Zero stands for "every time". A typed NTH must be at least 1, so the two cannot be confused.
    long occurrence = 0;
    if (arguments.size() == 3) {
        const std::string& nth = arguments[2];
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an older error would otherwise
        // make a good number look bad.
        errno = 0;
        occurrence = std::strtol(nth.c_str(), &end, 10);
        // Each test catches a different input: an empty word, trailing characters as in "2x", a
        // number too large for long, and zero or a negative number.
        if (nth.empty() || *end || errno || occurrence < 1)
            return badInput("\"" + nth + "\" is not an occurrence (1 for the first call)");
    }
    addPlannedFault(arguments[0], result, occurrence);
    return 0;
}

int clearFaults(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) return badInput("usage: fault clear");
    clearPlannedFaults();
    return 0;
}

int runFault(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return badInput("usage: fault add|clear ...");
    // Skipping the first word is valid only because the empty list has already returned.
    std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "add") return addFault(rest);
    if (arguments[0] == "clear") return clearFaults(rest);
    return badInput("unknown subcommand \"" + arguments[0] + "\"; add or clear");
}

// Constructed before main, which is what makes "fault" known to the command lookup; nothing else
// refers to runFault.
const AdminCommandRegistration registration({"fault", kUsage, runFault});

}  // namespace

}  // namespace mapiemu::admin
