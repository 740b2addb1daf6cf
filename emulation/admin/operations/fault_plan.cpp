/*
 * Keeps the workstation's planned call failures as lines of one text file, "faults", below the
 * workstation root. Adding checks the call's name, then rewrites the whole file with one more
 * line; clearing deletes the file. Both take a lock on the plan's path before touching it.
 */
#include "emulation/admin/operations/fault_plan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "emulation/admin/operations/admin_error.h"
#include "emulation/core/known_calls.h"
#include "emulation/core/workstation.h"

namespace mapiemu::admin {

namespace {

[[noreturn]] void failWithErrno(const std::string& message, int error) {
    failOperation(message + ": " + std::strerror(error));
}

std::string knownCallList() {
    std::string list;
    for (const std::string& call : knownFaultCalls()) list += (list.empty() ? "" : ", ") + call;
    return list;
}

// An entry is one line of blank-separated fields, so a blank, newline or other control character
// in the name would break it apart. The cast keeps bytes from 0x80 up from counting as negative
// and being refused.
bool isCallName(const std::string& call) {
    if (call.empty() || call[0] == '#') return false;
    for (char c : call)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    return true;
}

}  // namespace

void checkFaultCall(const std::string& call) {
    if (!isCallName(call)) refuseInput("\"" + call + "\" is not the name of a call");
    if (!isKnownFaultCall(call))
        refuseInput("the workstation has no call \"" + call + "\"; the calls are: " + knownCallList());
}

// With result 0x80070005 and occurrence 2 the line is the call's name followed by " 0x80070005 2";
// occurrence 0 leaves the last field out.
void addPlannedFault(const std::string& call, HRESULT result, long occurrence) {
    checkFaultCall(call);
    if (occurrence < 0) refuseInput(std::to_string(occurrence) + " is not an occurrence (1 for the first call)");
    char line[160];
    std::snprintf(line, sizeof line, " 0x%08X", static_cast<unsigned>(result));
    std::string entry = call + line;
    if (occurrence > 0) entry += " " + std::to_string(occurrence);

    std::filesystem::path plan = workstationRoot() / "faults";
    FileLock lock(plan);
    std::string contents;
    std::error_code error;
    // A missing plan counts as empty, but one that cannot be read stops here, since the write
    // below would replace its entries.
    if (std::filesystem::exists(plan, error) && !readWholeFile(plan, contents))
        failWithErrno("cannot read " + plan.string(), errno);
    if (!contents.empty() && contents.back() != '\n') contents += '\n';
    contents += entry + "\n";
    if (!writeFileAtomically(plan, contents)) failWithErrno("cannot write " + plan.string(), errno);
}

void clearPlannedFaults() {
    std::filesystem::path plan = workstationRoot() / "faults";
    FileLock lock(plan);
    std::error_code error;
    // Removing a file that is not there sets no error, so clearing twice succeeds.
    std::filesystem::remove(plan, error);
    if (error) failWithErrno("cannot remove " + plan.string(), error.value());
}

}  // namespace mapiemu::admin
