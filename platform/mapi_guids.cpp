// The MAPI interface identifiers the product names, defined once for the SDK
// build; the emulated workstation defines its own.
#ifdef _WIN32
#define USES_IID_IMAPIFolder
#define USES_IID_IMessage
#define USES_IID_IMsgStore
#define USES_IID_IMAPITable
#define USES_IID_IAttachment
#include <windows.h>
#include <initguid.h>
#include <mapix.h>
#include <mapiguid.h>
#endif
