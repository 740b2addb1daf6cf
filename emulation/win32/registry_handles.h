// The registry's key handles: what an HKEY of this process stands for.
#pragma once

#include <string>
#include <vector>

#include "emulation/win32/registry_hive.h"
#include "mapiemu/win32.h"

namespace mapiemu {

struct OpenRegistryKey {
    RegistryHive hive = RegistryHive::LocalMachine;
    std::vector<std::string> path;  // key names below the hive's root, UTF-8
    REGSAM access = 0;              // the specific rights granted at opening
};

// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER stand for their hive's root with
// every right; other handles for what was opened. False for a handle that
// is not open.
bool resolveKeyHandle(HKEY handle, OpenRegistryKey& key);
HKEY addKeyHandle(const OpenRegistryKey& key);
// Closing a predefined handle succeeds and changes nothing.
bool closeKeyHandle(HKEY handle);

}  // namespace mapiemu
