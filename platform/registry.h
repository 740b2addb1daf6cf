// Registry: RegOpenKeyExA, RegCreateKeyExA, RegQueryInfoKeyA, RegEnumKeyExA,
// RegEnumValueA, RegSetValueExA, RegCloseKey.
#pragma once

#include "platform/win32_base.h"
