// Registry state arranged through the emulation's own Reg* functions, as
// regedit or reg.exe would on a real workstation. Key and value names are
// UTF-8: HKEY_LOCAL_MACHINE\... or HKLM\..., HKEY_CURRENT_USER\... or
// HKCU\...; the empty value name is the key's default value ("@" in
// messages).
#pragma once

#include <string>
#include <vector>

#include "mapiemu/win32.h"

namespace mapiemu::admin {

struct RegistryData {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;  // as RegQueryValueExA gives them: texts in the ANSI code page
};

// Words and names from outside are UTF-8; the registry's A functions take the
// ANSI code page. A character it lacks is refused rather than turned into "?".
std::string ansiOfUtf8Text(const std::string& utf8, const char* what);

// Missing keys are made.
void setRegistryValue(const std::string& key, const std::string& name, const RegistryData& data);
RegistryData registryValue(const std::string& key, const std::string& name);
// The key with all its subkeys.
void deleteRegistryKey(const std::string& key);
void deleteRegistryValue(const std::string& key, const std::string& name);
// Marks the key (and the keys below it) as refusing write access to everyone.
void setRegistryWriteDenied(const std::string& key, bool denied);

}  // namespace mapiemu::admin
