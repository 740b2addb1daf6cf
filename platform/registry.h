// The registry.
#pragma once

#include "platform/win32_base.h"

namespace platform {

using ::RegCloseKey;
using ::RegCreateKeyExA;
using ::RegEnumKeyExA;
using ::RegEnumValueA;
using ::RegOpenKeyExA;
using ::RegQueryInfoKeyA;
using ::RegSetValueExA;

}  // namespace platform
