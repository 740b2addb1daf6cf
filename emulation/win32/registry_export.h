// A hive file: the text format of a registry export ("Windows Registry
// Editor Version 5.00"), stored as UTF-8 with CRLF line ends.
//
//   [HKEY_CURRENT_USER\Software\Example]
//   ; mapiemu: deny-write
//   @="default value"
//   "Name"="text"
//   "Count"=dword:0000002a
//   "Blob"=hex:01,02,ff
//   "Path"=hex(2):25,00,54,00,00,00      (REG_EXPAND_SZ, UTF-16LE as exported)
//   "List"=hex(7):61,00,00,00,00,00      (REG_MULTI_SZ)
//
// The comment "; mapiemu: deny-write" right in a key's section is the
// emulated registry's access control: that key and the keys below it refuse
// write access. Reading tolerates hand edits: either line end, a missing
// header, "HKLM"/"HKCU" for the hive names, blank lines, any letter case in
// "dword:" and "hex:", continued hex lines, keys whose parents are not
// listed. Lines it cannot read as values are kept as they stand.
#pragma once

#include <string>

#include "emulation/win32/registry_tree.h"

namespace mapiemu {

// hiveName is "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
RegistryKeyNode parseRegistryExport(const std::string& text, const std::string& hiveName);
std::string formatRegistryExport(const RegistryKeyNode& hiveRoot, const std::string& hiveName);

}  // namespace mapiemu
