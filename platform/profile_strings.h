// INI files through the profile-string functions.
#pragma once

#include "platform/win32_base.h"

namespace platform {

using ::GetPrivateProfileStringA;
using ::WritePrivateProfileStringA;

}  // namespace platform
