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
// The Exchange service's configuration properties live in the Exchange SDK's
// headers, which the toolchain lacks.
#ifndef PR_PROFILE_UNRESOLVED_NAME
#define PR_PROFILE_UNRESOLVED_NAME PROP_TAG(PT_STRING8, 0x6607)
#endif
#ifndef PR_PROFILE_UNRESOLVED_SERVER
#define PR_PROFILE_UNRESOLVED_SERVER PROP_TAG(PT_STRING8, 0x6608)
#endif
// Message properties of later Outlook versions, which the toolchain's
// headers predate.
#ifndef PR_HTML
#define PR_HTML PROP_TAG(PT_BINARY, 0x1013)
#endif
#ifndef PR_INTERNET_CPID
#define PR_INTERNET_CPID PROP_TAG(PT_LONG, 0x3FDE)
#endif
#ifndef PR_INTERNET_MESSAGE_ID
#define PR_INTERNET_MESSAGE_ID PROP_TAG(PT_STRING8, 0x1035)
#endif
#ifndef PR_SENDER_SMTP_ADDRESS
#define PR_SENDER_SMTP_ADDRESS PROP_TAG(PT_STRING8, 0x5D01)
#endif
#else
#define PELMORA_THROUGH_SEAM
#include "mapiemu/mapi.h"
#undef PELMORA_THROUGH_SEAM
#endif

// Besides the types, tags, results and interfaces, these MAPI32 functions.
namespace platform {

using ::FreeProws;
using ::HrGetOneProp;
using ::HrQueryAllRows;
using ::LaunchWizard;
using ::MAPIAdminProfiles;
using ::MAPIAllocateBuffer;
using ::MAPIFreeBuffer;
using ::MAPIInitialize;
using ::MAPILogonEx;
using ::MAPIUninitialize;
using ::OpenStreamOnFile;
using ::UlRelease;

}  // namespace platform
