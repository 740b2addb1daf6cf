// The process environment.
#pragma once

#include "platform/win32_base.h"

namespace platform {

using ::GetEnvironmentVariableA;

}  // namespace platform
