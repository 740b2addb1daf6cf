// A console program over the emulated MAPI dialogs, so tests can answer
// them through standard input in a process of their own:
//   mapi_dialogs logon [PROFILE]   MAPILogonEx with MAPI_LOGON_UI
//   mapi_dialogs wizard SERVICE... LaunchWizard with those services
// Prints the result (and the wizard's profile name) after the dialog.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapiemu/accounting.h"
#include "mapiemu/mapi.h"

namespace {

int logon(const char* profile) {
    HRESULT result = MAPIInitialize(nullptr);
    if (FAILED(result)) {
        std::printf("\nMAPIInitialize 0x%08X\n", static_cast<unsigned>(result));
        return 1;
    }
    LPMAPISESSION session = nullptr;
    result = MAPILogonEx(0, const_cast<LPTSTR>(profile), nullptr, MAPI_LOGON_UI | MAPI_EXTENDED, &session);
    std::printf("\nMAPILogonEx 0x%08X\n", static_cast<unsigned>(result));
    if (session) session->Release();
    MAPIUninitialize();
    return 0;
}

int wizard(const std::vector<std::string>& services) {
    std::vector<LPCTSTR> list;
    for (const std::string& service : services) list.push_back(service.c_str());
    list.push_back(nullptr);
    char profile[80];
    std::memset(profile, 0, sizeof profile);
    HRESULT result = LaunchWizard(nullptr, 0, list.data(), sizeof profile, profile);
    std::printf("\nLaunchWizard 0x%08X \"%s\"\n", static_cast<unsigned>(result), profile);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    int status = 2;
    if (!words.empty() && words[0] == "logon" && words.size() <= 2)
        status = logon(words.size() == 2 ? words[1].c_str() : nullptr);
    else if (!words.empty() && words[0] == "wizard")
        status = wizard(std::vector<std::string>(words.begin() + 1, words.end()));
    else
        std::fputs("usage: mapi_dialogs logon [PROFILE] | wizard SERVICE...\n", stderr);
    if (MapiEmuLiveObjects() != 0 || MapiEmuOutstandingBuffers() != 0) {
        std::printf("leaked %ld objects, %ld buffers\n", MapiEmuLiveObjects(), MapiEmuOutstandingBuffers());
        return 3;
    }
    return status;
}
