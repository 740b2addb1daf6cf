// The one place that decides which Win32 declarations the product sees.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#define PELMORA_THROUGH_SEAM
#include "mapiemu/win32.h"
#undef PELMORA_THROUGH_SEAM
#endif
