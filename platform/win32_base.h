// The one place that decides which Win32 declarations the product sees.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "mapiemu/win32.h"
#endif
