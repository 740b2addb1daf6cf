// The two hive files of the workstation's registry, read when used (again
// whenever the file changed) and changed by read-modify-write under the
// hive's file lock, so two processes never lose each other's changes.
#pragma once

#include <functional>

#include "emulation/win32/registry_tree.h"
#include "mapiemu/win32.h"

namespace mapiemu {

enum class RegistryHive { LocalMachine, CurrentUser };

// "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER": also the file's name.
const char* hiveName(RegistryHive hive);

// Runs inspect on the hive as its file holds it now and returns its result.
LSTATUS inspectHive(RegistryHive hive, const std::function<LSTATUS(const RegistryKeyNode&)>& inspect);

// Reads the hive afresh under its lock and lets change edit it; when change
// succeeds and says it changed something, writes the hive back atomically.
// A hive that cannot be written then answers ERROR_ACCESS_DENIED.
LSTATUS changeHive(RegistryHive hive, const std::function<LSTATUS(RegistryKeyNode&, bool& changed)>& change);

// False when the hive file is read-only or this process may not replace it.
bool isHiveWritable(RegistryHive hive);

// The time the hive file was last written: what a key's last write time is.
FILETIME hiveLastWriteTime(RegistryHive hive);

}  // namespace mapiemu
