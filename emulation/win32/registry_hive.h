// The two hive files of the workstation's registry, read when used (again
// whenever the file changed) and changed by read-modify-write under the
// hive's file lock, so two processes never lose each other's changes.
#pragma once

#include <functional>
#include <string>

#include "emulation/win32/registry_document.h"
#include "mapiemu/win32.h"

namespace mapiemu {

enum class RegistryHive { LocalMachine, CurrentUser };

// "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER": also the file's name.
const char* hiveName(RegistryHive hive);

// Runs inspect on the hive as its file holds it now and returns its result.
// A hive file that is no registry export answers ERROR_BADDB (see
// takeRegistryProblem).
LSTATUS inspectHive(RegistryHive hive, const std::function<LSTATUS(HiveDocument&)>& inspect);

// Reads the hive afresh under its lock and lets change edit it; when change
// succeeds and says it changed something, writes the hive back atomically.
// A hive that cannot be written then answers ERROR_ACCESS_DENIED; one that
// cannot be read is never written over.
LSTATUS changeHive(RegistryHive hive, const std::function<LSTATUS(HiveDocument&, bool& changed)>& change);

// False when the hive file is read-only or this process may not replace it.
bool isHiveWritable(RegistryHive hive);

// The time the hive file was last written: what a key's last write time is.
FILETIME hiveLastWriteTime(RegistryHive hive);

// What was wrong with the last hive file that answered ERROR_BADDB in this
// process ("<file>: line N: ..."), once; empty when nothing was.
std::string takeRegistryProblem();

}  // namespace mapiemu
