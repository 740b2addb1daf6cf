// GetEnvironmentVariableA over the host environment, which answers the few
// variables a Windows workstation always has when the host lacks them.
#include <cstdlib>
#include <cstring>
#include <string>

#include "emulation/core/call_log.h"
#include "emulation/win32/code_page.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

extern char** environ;

namespace {

struct WorkstationVariable {
    const char* name;
    const char* value;
};

const WorkstationVariable kWorkstationVariables[] = {
    {"SYSTEMROOT", "C:\\Windows"},
    {"SYSTEMDRIVE", "C:"},
    {"OS", "Windows_NT"},
};

// Windows names its variables without regard to case.
bool findVariable(const std::string& name, std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos) return false;
    if (const char* exact = std::getenv(name.c_str())) {
        value = exact;
        return true;
    }
    std::string wanted = mapiemu::upperCaseUtf8(name);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* separator = std::strchr(*entry, '=');
        if (!separator) continue;
        if (mapiemu::upperCaseUtf8(std::string(*entry, static_cast<size_t>(separator - *entry))) == wanted) {
            value = separator + 1;
            return true;
        }
    }
    for (const WorkstationVariable& variable : kWorkstationVariables) {
        if (wanted == variable.name) {
            value = variable.value;
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    mapiemu::noteCall("GetEnvironmentVariableA");
    std::string value;
    if (!lpName || !findVariable(mapiemu::utf8OfAnsi(lpName), value)) {
        mapiemu::setThreadError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::string ansi = mapiemu::ansiOfUtf8(value);
    // Too small a buffer gets the size it needs, NUL included.
    if (!lpBuffer || nSize < ansi.size() + 1) return static_cast<DWORD>(ansi.size() + 1);
    std::memcpy(lpBuffer, ansi.c_str(), ansi.size() + 1);
    mapiemu::setThreadError(ERROR_SUCCESS);
    return static_cast<DWORD>(ansi.size());
}
