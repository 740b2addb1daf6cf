// Registry data as the A functions see it: text in the ANSI code page
// where the registry holds UTF-16.
#pragma once

#include <vector>

#include "emulation/win32/registry_tree.h"
#include "mapiemu/win32.h"

namespace mapiemu {

bool isTextType(DWORD type);  // REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ

// The data RegSetValueExA was given, as the registry keeps it.
std::vector<BYTE> storedDataOf(DWORD type, const BYTE* data, DWORD size);
// The data RegQueryValueExA and RegEnumValueA hand out.
std::vector<BYTE> ansiDataOf(const RegistryValueEntry& value);

// Hands out a value's type and data by the documented rules: a null data
// pointer asks for the size; data that does not fit is ERROR_MORE_DATA with
// the size needed.
LSTATUS copyValueOut(const RegistryValueEntry& value, LPDWORD type, LPBYTE data, LPDWORD size);

}  // namespace mapiemu
