// Extended MAPI: the SDK on Windows, the emulated workstation elsewhere.
#pragma once

#include "platform/win32_base.h"

#ifdef _WIN32
#include <mapix.h>
#include <mapiutil.h>
#include <mapitags.h>
#include <mapicode.h>
#include <mapiguid.h>
#include <mapiwz.h>
// MAPI32 exports the wizard by ordinal only; the SDK gives just its type.
extern "C" LAUNCHWIZARDENTRY LaunchWizard;
#else
#include "mapiemu/mapi.h"
#endif
