// Where the profile side of the emulation hands over to the message side:
// MAPILogonEx finds the profile in the registry and asks the message side to
// open a session over its services.
//
// A profile is the key
//   HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows Messaging Subsystem\Profiles\<name>
// with one subkey per message service, named by the service's MAPIUID in 32
// lower-case hex digits. A service key holds its properties as values named
// by the property tag in 8 lower-case hex digits, as Windows keeps profile
// sections: "001e3d09" (PR_SERVICE_NAME, REG_SZ) = "MSEMS",
// "001e6607" (PR_PROFILE_UNRESOLVED_NAME, REG_SZ) = mailbox alias,
// "001e6608" (PR_PROFILE_UNRESOLVED_SERVER, REG_SZ) = server name,
// "001e3001" (PR_DISPLAY_NAME, REG_SZ) = the service's display name.
// A Personal Folders service ("MSPST MS") keeps its store's path (a Windows
// path, mapped by hostPathOf; the store is a Maildir++ tree there) in
// "001e6700" (PR_PST_PATH, REG_SZ).
// PT_LONG values are REG_DWORD, PT_BINARY values REG_BINARY.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "mapiemu/mapi.h"

namespace mapiemu {

inline constexpr const char* kProfilesKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";

struct MessageServiceConfig {
    MAPIUID uid{};
    std::string serviceName;                 // "MSEMS", ...
    std::map<ULONG, std::string> textProps;  // PT_STRING8 properties by tag
};

struct ProfileConfig {
    std::string name;  // as stored (the key's own spelling)
    std::vector<MessageServiceConfig> services;
};

// Opens an IMAPISession over the profile's services (implemented by the
// message side). Fails as MAPI would for a profile without a usable
// message store service.
HRESULT openProfileSession(const ProfileConfig& profile, ULONG logonFlags, LPMAPISESSION* session);

}  // namespace mapiemu
