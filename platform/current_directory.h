// The process's current directory.
#pragma once

#include "platform/win32_base.h"

namespace platform {

using ::GetCurrentDirectoryA;
using ::SetCurrentDirectoryA;

}  // namespace platform
