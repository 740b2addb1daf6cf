// Extended MAPI names of the emulated workstation: types, property tags,
// results, flags, interfaces and the MAPI32 functions, in the shapes the
// platform documents. Written from the documentation; only what the product
// and the emulation use, plus the full method lists of the interfaces.
#pragma once

// Product code sees these names through platform/ only.
#if defined(PELMORA_PRODUCT) && !defined(PELMORA_THROUGH_SEAM)
#error "product code includes the platform/ headers, not the emulation's"
#endif

#include "mapiemu/win32.h"

// ---------------------------------------------------------------- GUIDs

struct GUID {
    // The fields fill 4 + 2 + 2 + 8 = 16 bytes without padding, so two GUIDs can be compared with
    // memcmp. The first three are numbers in the machine's byte order, while Data4 is plain bytes.
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
// IID and CLSID are further names for one type, so the compiler does not notice when one is passed
// for the other.
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef const IID* LPCIID;
typedef const IID& REFIID;

extern "C" {
// A namespace-scope const has internal linkage in C++ unless declared extern; with it, the files
// that include this header share one definition of each value.
extern const IID IID_IUnknown;
extern const IID IID_IMAPIProp;
extern const IID IID_IMAPITable;
extern const IID IID_IMAPIContainer;
extern const IID IID_IMAPIFolder;
extern const IID IID_IMsgStore;
extern const IID IID_IMessage;
extern const IID IID_IAttachment;
extern const IID IID_IMailUser;
extern const IID IID_IAddrBook;
extern const IID IID_IMAPISession;
extern const IID IID_IProfAdmin;
extern const IID IID_IMsgServiceAdmin;
extern const IID IID_IStream;
extern const IID IID_ISequentialStream;
}

// ---------------------------------------------------------------- results

#define S_OK ((HRESULT)0)
// Not negative, so SUCCEEDED holds for it too. Code that must tell the two apart has to compare
// with S_OK.
#define S_FALSE ((HRESULT)1)
#define SUCCESS_SUCCESS 0
// The sign bit decides. The cast matters because an unsigned 0x80004005 is never below zero, and
// it works only while HRESULT is 32 bits wide: in a 64-bit long the same number would be positive
// and count as success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HR_SUCCEEDED(hr) SUCCEEDED(hr)
#define HR_FAILED(hr) FAILED(hr)

#define E_NOINTERFACE ((HRESULT)0x80004002)
// The cast wraps the literal to a negative number, here -2147467259.
#define E_FAIL ((HRESULT)0x80004005)
// Codes beginning with 0x8007 wrap a Win32 error in their low 16 bits: 0x80070005 carries 5, and
// 0x80070057 carries 0x57 = 87.
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)

// Sets the failure bit and facility 4 above the number: 0x10F becomes 0x8004010F. MAKE_MAPI_S
// leaves bit 31 clear, so 0x380 becomes 0x00040380, which passes SUCCEEDED.
#define MAKE_MAPI_E(n) ((SCODE)(0x80040000u | (ULONG)(n)))
#define MAKE_MAPI_S(n) ((SCODE)(0x00040000u | (ULONG)(n)))

// Second names for the general codes, not codes of their own, so a switch cannot list
// MAPI_E_CALL_FAILED beside E_FAIL.
#define MAPI_E_CALL_FAILED E_FAIL
#define MAPI_E_NOT_ENOUGH_MEMORY E_OUTOFMEMORY
#define MAPI_E_INVALID_PARAMETER E_INVALIDARG
#define MAPI_E_INTERFACE_NOT_SUPPORTED E_NOINTERFACE
#define MAPI_E_NO_ACCESS E_ACCESSDENIED

#define MAPI_E_NO_SUPPORT MAKE_MAPI_E(0x102)
#define MAPI_E_BAD_CHARWIDTH MAKE_MAPI_E(0x103)
#define MAPI_E_STRING_TOO_LONG MAKE_MAPI_E(0x105)
#define MAPI_E_UNKNOWN_FLAGS MAKE_MAPI_E(0x106)
#define MAPI_E_INVALID_ENTRYID MAKE_MAPI_E(0x107)
#define MAPI_E_INVALID_OBJECT MAKE_MAPI_E(0x108)
#define MAPI_E_OBJECT_CHANGED MAKE_MAPI_E(0x109)
#define MAPI_E_OBJECT_DELETED MAKE_MAPI_E(0x10A)
#define MAPI_E_BUSY MAKE_MAPI_E(0x10B)
#define MAPI_E_NOT_ENOUGH_DISK MAKE_MAPI_E(0x10D)
#define MAPI_E_NOT_ENOUGH_RESOURCES MAKE_MAPI_E(0x10E)
// Has two uses: as the result of a call that found nothing, and as the error inside a single
// property value when the object lacks that property.
#define MAPI_E_NOT_FOUND MAKE_MAPI_E(0x10F)
#define MAPI_E_VERSION MAKE_MAPI_E(0x110)
#define MAPI_E_LOGON_FAILED MAKE_MAPI_E(0x111)
#define MAPI_E_SESSION_LIMIT MAKE_MAPI_E(0x112)
#define MAPI_E_USER_CANCEL MAKE_MAPI_E(0x113)
#define MAPI_E_UNABLE_TO_ABORT MAKE_MAPI_E(0x114)
#define MAPI_E_NETWORK_ERROR MAKE_MAPI_E(0x115)
#define MAPI_E_DISK_ERROR MAKE_MAPI_E(0x116)
#define MAPI_E_TOO_COMPLEX MAKE_MAPI_E(0x117)
#define MAPI_E_BAD_COLUMN MAKE_MAPI_E(0x118)
#define MAPI_E_EXTENDED_ERROR MAKE_MAPI_E(0x119)
#define MAPI_E_COMPUTED MAKE_MAPI_E(0x11A)
#define MAPI_E_CORRUPT_DATA MAKE_MAPI_E(0x11B)
#define MAPI_E_UNCONFIGURED MAKE_MAPI_E(0x11C)
#define MAPI_E_FAILONEPROVIDER MAKE_MAPI_E(0x11D)
#define MAPI_E_UNKNOWN_CPID MAKE_MAPI_E(0x11E)
#define MAPI_E_UNKNOWN_LCID MAKE_MAPI_E(0x11F)
#define MAPI_E_PASSWORD_CHANGE_REQUIRED MAKE_MAPI_E(0x120)
#define MAPI_E_PASSWORD_EXPIRED MAKE_MAPI_E(0x121)
#define MAPI_E_INVALID_WORKSTATION_ACCOUNT MAKE_MAPI_E(0x122)
#define MAPI_E_INVALID_ACCESS_TIME MAKE_MAPI_E(0x123)
#define MAPI_E_ACCOUNT_DISABLED MAKE_MAPI_E(0x124)
#define MAPI_E_END_OF_SESSION MAKE_MAPI_E(0x200)
#define MAPI_E_UNKNOWN_ENTRYID MAKE_MAPI_E(0x201)
#define MAPI_E_MISSING_REQUIRED_COLUMN MAKE_MAPI_E(0x202)
#define MAPI_E_BAD_VALUE MAKE_MAPI_E(0x301)
#define MAPI_E_INVALID_TYPE MAKE_MAPI_E(0x302)
#define MAPI_E_TYPE_NO_SUPPORT MAKE_MAPI_E(0x303)
#define MAPI_E_UNEXPECTED_TYPE MAKE_MAPI_E(0x304)
#define MAPI_E_TOO_BIG MAKE_MAPI_E(0x305)
#define MAPI_E_DECLINE_COPY MAKE_MAPI_E(0x306)
#define MAPI_E_UNEXPECTED_ID MAKE_MAPI_E(0x307)
#define MAPI_E_UNABLE_TO_COMPLETE MAKE_MAPI_E(0x400)
#define MAPI_E_TIMEOUT MAKE_MAPI_E(0x401)
#define MAPI_E_TABLE_EMPTY MAKE_MAPI_E(0x402)
#define MAPI_E_TABLE_TOO_BIG MAKE_MAPI_E(0x403)
#define MAPI_E_INVALID_BOOKMARK MAKE_MAPI_E(0x405)
#define MAPI_E_WAIT MAKE_MAPI_E(0x500)
#define MAPI_E_CANCEL MAKE_MAPI_E(0x501)
#define MAPI_E_NOT_ME MAKE_MAPI_E(0x502)
#define MAPI_E_CORRUPT_STORE MAKE_MAPI_E(0x600)
#define MAPI_E_NOT_IN_QUEUE MAKE_MAPI_E(0x601)
#define MAPI_E_NO_SUPPRESS MAKE_MAPI_E(0x602)
#define MAPI_E_COLLISION MAKE_MAPI_E(0x604)
#define MAPI_E_NOT_INITIALIZED MAKE_MAPI_E(0x605)
#define MAPI_E_NON_STANDARD MAKE_MAPI_E(0x606)
#define MAPI_E_NO_RECIPIENTS MAKE_MAPI_E(0x607)
#define MAPI_E_SUBMITTED MAKE_MAPI_E(0x608)
#define MAPI_E_HAS_FOLDERS MAKE_MAPI_E(0x609)
#define MAPI_E_HAS_MESSAGES MAKE_MAPI_E(0x60A)
#define MAPI_E_FOLDER_CYCLE MAKE_MAPI_E(0x60B)
#define MAPI_E_AMBIGUOUS_RECIP MAKE_MAPI_E(0x700)

// These pass SUCCEEDED. A caller that needs complete data has to compare with them: after
// MAPI_W_ERRORS_RETURNED from GetProps some values hold an error in place of data.
#define MAPI_W_NO_SERVICE MAKE_MAPI_S(0x203)
#define MAPI_W_ERRORS_RETURNED MAKE_MAPI_S(0x380)
#define MAPI_W_POSITION_CHANGED MAKE_MAPI_S(0x481)
#define MAPI_W_APPROX_COUNT MAKE_MAPI_S(0x482)
#define MAPI_W_PARTIAL_COMPLETION MAKE_MAPI_S(0x680)

// Facility 3, storage, with a DOS error number below it: 0x80030002 is file not found, and
// 0x80030070 carries 0x70 = 112, disk full.
#define STG_E_FILENOTFOUND ((HRESULT)0x80030002)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009)
#define STG_E_READFAULT ((HRESULT)0x8003001E)
#define STG_E_WRITEFAULT ((HRESULT)0x8003001D)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070)
#define STG_E_INVALIDFLAG ((HRESULT)0x800300FF)

// ---------------------------------------------------------------- property tags

#define PT_UNSPECIFIED ((ULONG)0)
// Property types fill the low 16 bits of a tag and say which member of the value union is valid.
// They are written in decimal here while tags are mostly read in hex: 30 is 0x1E, 64 is 0x40, 258
// is 0x102.
#define PT_NULL ((ULONG)1)
#define PT_I2 ((ULONG)2)
// PT_SHORT, PT_I4 and PT_LONGLONG repeat the number of another name, so a switch over types may
// list just one of each pair.
#define PT_SHORT PT_I2
#define PT_LONG ((ULONG)3)
#define PT_I4 PT_LONG
#define PT_R4 ((ULONG)4)
#define PT_DOUBLE ((ULONG)5)
#define PT_CURRENCY ((ULONG)6)
#define PT_APPTIME ((ULONG)7)
// Takes the place of the requested type when a value cannot be given. A request for PR_BODY,
// 0x1000001E, then comes back as 0x1000000A, so a reader must look at the returned tag before
// using the value.
#define PT_ERROR ((ULONG)10)
#define PT_BOOLEAN ((ULONG)11)
#define PT_OBJECT ((ULONG)13)
#define PT_I8 ((ULONG)20)
#define PT_LONGLONG PT_I8
#define PT_STRING8 ((ULONG)30)
#define PT_UNICODE ((ULONG)31)
#define PT_SYSTIME ((ULONG)64)
#define PT_CLSID ((ULONG)72)
#define PT_BINARY ((ULONG)258)
// Or-ed into a base type to mean an array of it: 0x1000 | 0x1E gives 0x101E, whose value is a
// count with a pointer and not one string.
#define MV_FLAG 0x1000
#define PT_MV_LONG (MV_FLAG | PT_LONG)
#define PT_MV_STRING8 (MV_FLAG | PT_STRING8)
#define PT_MV_BINARY (MV_FLAG | PT_BINARY)

#define PROP_TYPE_MASK ((ULONG)0x0000FFFF)
#define PROP_TYPE(ulPropTag) (((ULONG)(ulPropTag)) & PROP_TYPE_MASK)
// The cast to ULONG makes the shift fill with zeros, so ids from 0x8000 up do not come out
// sign-extended.
#define PROP_ID(ulPropTag) (((ULONG)(ulPropTag)) >> 16)
// The type comes first in the arguments though it lands in the low half: PROP_TAG(PT_STRING8,
// 0x0037) is 0x0037 << 16 | 0x1E = 0x0037001E.
#define PROP_TAG(ulPropType, ulPropID) ((((ULONG)(ulPropID)) << 16) | ((ULONG)(ulPropType)))
// Keeps the id and replaces the type: 0x0037001E with PT_UNICODE gives 0x0037001F. The new type is
// or-ed in unmasked, so it must fit into 16 bits.
#define CHANGE_PROP_TYPE(ulPropTag, ulPropType) ((((ULONG)(ulPropTag)) & 0xFFFF0000u) | (ULONG)(ulPropType))
#define PROP_ID_NULL 0
// Works out to 1. In a tag array it marks a slot to be passed over, which keeps the positions of
// the other columns.
#define PR_NULL PROP_TAG(PT_NULL, PROP_ID_NULL)

#define PR_MESSAGE_CLASS PROP_TAG(PT_STRING8, 0x001A)
#define PR_SUBJECT PROP_TAG(PT_STRING8, 0x0037)
#define PR_CLIENT_SUBMIT_TIME PROP_TAG(PT_SYSTIME, 0x0039)
#define PR_SENT_REPRESENTING_NAME PROP_TAG(PT_STRING8, 0x0042)
#define PR_RECEIVED_BY_NAME PROP_TAG(PT_STRING8, 0x0040)
#define PR_INTERNET_MESSAGE_ID PROP_TAG(PT_STRING8, 0x1035)
#define PR_RECIPIENT_TYPE PROP_TAG(PT_LONG, 0x0C15)
#define PR_SENDER_ENTRYID PROP_TAG(PT_BINARY, 0x0C19)
#define PR_SENDER_NAME PROP_TAG(PT_STRING8, 0x0C1A)
#define PR_SENDER_SEARCH_KEY PROP_TAG(PT_BINARY, 0x0C1D)
#define PR_SENDER_ADDRTYPE PROP_TAG(PT_STRING8, 0x0C1E)
#define PR_SENDER_EMAIL_ADDRESS PROP_TAG(PT_STRING8, 0x0C1F)
// The transport reads this and PR_SENTMAIL_ENTRYID from the submitted message to decide where it
// goes, and leaves both out of the copies it delivers.
#define PR_DELETE_AFTER_SUBMIT PROP_TAG(PT_BOOLEAN, 0x0E01)
#define PR_DISPLAY_BCC PROP_TAG(PT_STRING8, 0x0E02)
#define PR_DISPLAY_CC PROP_TAG(PT_STRING8, 0x0E03)
#define PR_DISPLAY_TO PROP_TAG(PT_STRING8, 0x0E04)
#define PR_MESSAGE_DELIVERY_TIME PROP_TAG(PT_SYSTIME, 0x0E06)
#define PR_MESSAGE_FLAGS PROP_TAG(PT_LONG, 0x0E07)
#define PR_MESSAGE_SIZE PROP_TAG(PT_LONG, 0x0E08)
#define PR_PARENT_ENTRYID PROP_TAG(PT_BINARY, 0x0E09)
#define PR_SENTMAIL_ENTRYID PROP_TAG(PT_BINARY, 0x0E0A)
#define PR_HASATTACH PROP_TAG(PT_BOOLEAN, 0x0E1B)
#define PR_ATTACH_SIZE PROP_TAG(PT_LONG, 0x0E20)
#define PR_ATTACH_NUM PROP_TAG(PT_LONG, 0x0E21)
#define PR_BODY PROP_TAG(PT_STRING8, 0x1000)
// Binary and not a string: the bytes are in the page's own character set, so the length comes with
// the value and no terminating zero may be relied on.
#define PR_HTML PROP_TAG(PT_BINARY, 0x1013)
// The _W tags share their id with the 8-bit ones and differ in type alone. Both name one property,
// so code that looks for it in either form should compare PROP_ID.
#define PR_SUBJECT_W PROP_TAG(PT_UNICODE, 0x0037)
#define PR_SENDER_NAME_W PROP_TAG(PT_UNICODE, 0x0C1A)
#define PR_BODY_W PROP_TAG(PT_UNICODE, 0x1000)
#define PR_DISPLAY_NAME_W PROP_TAG(PT_UNICODE, 0x3001)
#define PR_ATTACH_LONG_FILENAME_W PROP_TAG(PT_UNICODE, 0x3707)
#define PR_INTERNET_CPID PROP_TAG(PT_LONG, 0x3FDE)
#define PR_SENDER_SMTP_ADDRESS PROP_TAG(PT_STRING8, 0x5D01)
#define PR_ACCESS PROP_TAG(PT_LONG, 0x0FF4)
// For a stored message this store gives the instance key, record key, search key and entry id the
// same bytes, see messagePropertiesOf. The row's key can therefore also open the message.
#define PR_INSTANCE_KEY PROP_TAG(PT_BINARY, 0x0FF6)
#define PR_ACCESS_LEVEL PROP_TAG(PT_LONG, 0x0FF7)
#define PR_RECORD_KEY PROP_TAG(PT_BINARY, 0x0FF9)
#define PR_STORE_ENTRYID PROP_TAG(PT_BINARY, 0x0FFB)
#define PR_OBJECT_TYPE PROP_TAG(PT_LONG, 0x0FFE)
#define PR_ENTRYID PROP_TAG(PT_BINARY, 0x0FFF)
#define PR_ROWID PROP_TAG(PT_LONG, 0x3000)
#define PR_DISPLAY_NAME PROP_TAG(PT_STRING8, 0x3001)
#define PR_ADDRTYPE PROP_TAG(PT_STRING8, 0x3002)
#define PR_EMAIL_ADDRESS PROP_TAG(PT_STRING8, 0x3003)
#define PR_COMMENT PROP_TAG(PT_STRING8, 0x3004)
#define PR_DEPTH PROP_TAG(PT_LONG, 0x3005)
#define PR_PROVIDER_DISPLAY PROP_TAG(PT_STRING8, 0x3006)
#define PR_CREATION_TIME PROP_TAG(PT_SYSTIME, 0x3007)
#define PR_LAST_MODIFICATION_TIME PROP_TAG(PT_SYSTIME, 0x3008)
#define PR_RESOURCE_FLAGS PROP_TAG(PT_LONG, 0x3009)
#define PR_PROVIDER_DLL_NAME PROP_TAG(PT_STRING8, 0x300A)
#define PR_SEARCH_KEY PROP_TAG(PT_BINARY, 0x300B)
#define PR_PROVIDER_UID PROP_TAG(PT_BINARY, 0x300C)
#define PR_STORE_SUPPORT_MASK PROP_TAG(PT_LONG, 0x340D)
#define PR_DEFAULT_STORE PROP_TAG(PT_BOOLEAN, 0x3400)
#define PR_MDB_PROVIDER PROP_TAG(PT_BINARY, 0x3414)
#define PR_IPM_SUBTREE_ENTRYID PROP_TAG(PT_BINARY, 0x35E0)
#define PR_IPM_OUTBOX_ENTRYID PROP_TAG(PT_BINARY, 0x35E2)
#define PR_IPM_WASTEBASKET_ENTRYID PROP_TAG(PT_BINARY, 0x35E3)
#define PR_IPM_SENTMAIL_ENTRYID PROP_TAG(PT_BINARY, 0x35E4)
#define PR_VIEWS_ENTRYID PROP_TAG(PT_BINARY, 0x35E5)
#define PR_COMMON_VIEWS_ENTRYID PROP_TAG(PT_BINARY, 0x35E6)
#define PR_FINDER_ENTRYID PROP_TAG(PT_BINARY, 0x35E7)
#define PR_FOLDER_TYPE PROP_TAG(PT_LONG, 0x3601)
#define PR_CONTENT_COUNT PROP_TAG(PT_LONG, 0x3602)
#define PR_CONTENT_UNREAD PROP_TAG(PT_LONG, 0x3603)
#define PR_SUBFOLDERS PROP_TAG(PT_BOOLEAN, 0x360A)
#define PR_CONTAINER_CLASS PROP_TAG(PT_STRING8, 0x3613)
#define PR_ATTACH_DATA_BIN PROP_TAG(PT_BINARY, 0x3701)
// Shares id 0x3701 with PR_ATTACH_DATA_BIN, so here the type carries the meaning: 0x37010102 is
// plain data, 0x3701000D an object to be opened. A comparison of ids alone takes them for the
// same.
#define PR_ATTACH_DATA_OBJ PROP_TAG(PT_OBJECT, 0x3701)
#define PR_ATTACH_EXTENSION PROP_TAG(PT_STRING8, 0x3703)
#define PR_ATTACH_FILENAME PROP_TAG(PT_STRING8, 0x3704)
#define PR_ATTACH_METHOD PROP_TAG(PT_LONG, 0x3705)
#define PR_ATTACH_LONG_FILENAME PROP_TAG(PT_STRING8, 0x3707)
#define PR_ATTACH_PATHNAME PROP_TAG(PT_STRING8, 0x3708)
#define PR_ATTACH_MIME_TAG PROP_TAG(PT_STRING8, 0x370E)
#define PR_RENDERING_POSITION PROP_TAG(PT_LONG, 0x370B)
#define PR_SMTP_ADDRESS PROP_TAG(PT_STRING8, 0x39FE)
#define PR_ACCOUNT PROP_TAG(PT_STRING8, 0x3A00)
#define PR_TRANSMITABLE_DISPLAY_NAME PROP_TAG(PT_STRING8, 0x3A20)
#define PR_SERVICE_NAME PROP_TAG(PT_STRING8, 0x3D09)
#define PR_SERVICE_DLL_NAME PROP_TAG(PT_STRING8, 0x3D0A)
#define PR_SERVICE_ENTRY_NAME PROP_TAG(PT_STRING8, 0x3D0B)
#define PR_SERVICE_UID PROP_TAG(PT_BINARY, 0x3D0C)
// The one multi-valued tag in this list, 0x3D0F101E: its strings are read through MVszA, not
// lpszA.
#define PR_SERVICE_SUPPORT_FILES PROP_TAG(PT_MV_STRING8, 0x3D0F)
#define PR_PROFILE_NAME PROP_TAG(PT_STRING8, 0x3D12)
#define PR_DEFAULT_PROFILE PROP_TAG(PT_BOOLEAN, 0x3D04)
#define PR_IDENTITY_DISPLAY PROP_TAG(PT_STRING8, 0x3E00)
#define PR_IDENTITY_ENTRYID PROP_TAG(PT_BINARY, 0x3E01)
#define PR_RESOURCE_METHODS PROP_TAG(PT_LONG, 0x3E02)
#define PR_RESOURCE_TYPE PROP_TAG(PT_LONG, 0x3E03)
#define PR_STATUS_CODE PROP_TAG(PT_LONG, 0x3E04)
#define PR_IDENTITY_SEARCH_KEY PROP_TAG(PT_BINARY, 0x3E05)
#define PR_STATUS_STRING PROP_TAG(PT_STRING8, 0x3E08)
#define PR_HEADER_FOLDER_ENTRYID PROP_TAG(PT_BINARY, 0x3E0A)
#define PR_DEFAULT_VIEW_ENTRYID PROP_TAG(PT_BINARY, 0x3616)
// Ids from 0x6600 to 0x67FF belong to the individual provider, so such a tag has a meaning only
// together with the kind of object it is read from.
#define PR_PROFILE_UNRESOLVED_NAME PROP_TAG(PT_STRING8, 0x6607)
#define PR_PROFILE_UNRESOLVED_SERVER PROP_TAG(PT_STRING8, 0x6608)
#define PR_PROFILE_HOME_SERVER PROP_TAG(PT_STRING8, 0x6602)
#define PR_PROFILE_USER PROP_TAG(PT_STRING8, 0x6603)
#define PR_NON_IPM_SUBTREE_ENTRYID PROP_TAG(PT_BINARY, 0x6620)
#define PR_IPM_PUBLIC_FOLDERS_ENTRYID PROP_TAG(PT_BINARY, 0x6631)
#define PR_IPM_FAVORITES_ENTRYID PROP_TAG(PT_BINARY, 0x6630)

// ---------------------------------------------------------------- flags

#define MAPI_MODIFY ((ULONG)0x00000001)
// Same bit as MAPI_MODIFY, seen from the other side: that one asks for write access when opening,
// this one reports it. messagePropertiesOf writes 1 or 0 into PR_ACCESS_LEVEL accordingly.
#define MAPI_ACCESS_MODIFY ((ULONG)0x00000001)
#define MAPI_CREATE ((ULONG)0x00000002)
// Lets an open call succeed before the object was really reached, so a failure may show up at the
// first use of the object.
#define MAPI_DEFERRED_ERRORS ((ULONG)0x00000008)
// The call may succeed with read-only access, so a caller that means to write has to look at
// PR_ACCESS_LEVEL afterwards.
#define MAPI_BEST_ACCESS ((ULONG)0x00000010)
// Says that the LPTSTR arguments or results of the call are wide strings, although LPTSTR is
// declared the same either way; callers then have to cast.
#define MAPI_UNICODE ((ULONG)0x80000000)

#define MAPI_INIT_VERSION 0
#define MAPI_MULTITHREAD_NOTIFICATIONS ((ULONG)0x00000001)
#define MAPI_NO_COINIT ((ULONG)0x00000008)
#define MAPI_NT_SERVICE ((ULONG)0x00010000)

#define MAPI_LOGON_UI ((ULONG)0x00000001)
#define MAPI_NEW_SESSION ((ULONG)0x00000002)
// The same bit means different things in different calls: 0x8 is MAPI_DEFERRED_ERRORS when
// opening, MAPI_NO_COINIT at initialization, MAPI_ALLOW_OTHERS at logon and MAPI_DIALOG for
// profiles and services. A flags value can be read only together with its call.
#define MAPI_ALLOW_OTHERS ((ULONG)0x00000008)
#define MAPI_EXPLICIT_PROFILE ((ULONG)0x00000010)
#define MAPI_EXTENDED ((ULONG)0x00000020)
#define MAPI_USE_DEFAULT ((ULONG)0x00000040)
#define MAPI_FORCE_DOWNLOAD ((ULONG)0x00001000)
#define MAPI_SERVICE_UI_ALWAYS ((ULONG)0x00002000)
#define MAPI_NO_MAIL ((ULONG)0x00008000)
#define MAPI_PASSWORD_UI ((ULONG)0x00020000)
#define MAPI_TIMEOUT_SHORT ((ULONG)0x00100000)

#define MAPI_DEFAULT_SERVICES ((ULONG)0x00000001)
#define MAPI_DIALOG ((ULONG)0x00000008)
// Not the logon flag MAPI_SERVICE_UI_ALWAYS, which is 0x2000; this one goes to the service
// administration calls.
#define SERVICE_UI_ALWAYS ((ULONG)0x00000002)
#define SERVICE_UI_ALLOWED ((ULONG)0x00000010)
#define UI_CURRENT_PROVIDER_FIRST ((ULONG)0x00000004)

// PR_RESOURCE_FLAGS of a message service.
#define SERVICE_DEFAULT_STORE ((ULONG)0x00000001)
#define SERVICE_SINGLE_COPY ((ULONG)0x00000002)
#define SERVICE_CREATE_WITH_STORE ((ULONG)0x00000004)
#define SERVICE_PRIMARY_IDENTITY ((ULONG)0x00000008)
#define SERVICE_NO_PRIMARY_IDENTITY ((ULONG)0x00000020)

// LaunchWizard.
#define MAPI_PW_FIRST_PROFILE ((ULONG)0x00000001)
#define MAPI_PW_LAUNCHED_BY_CONFIG ((ULONG)0x00000002)
#define MAPI_PW_ADD_SERVICE_ONLY ((ULONG)0x00000004)
#define MAPI_PW_PROVIDER_UI_ONLY ((ULONG)0x00000008)
#define MAPI_PW_HIDE_SERVICES_LIST ((ULONG)0x00000010)

#define MDB_NO_DIALOG ((ULONG)0x00000001)
// A store is opened for writing with this bit and not with MAPI_MODIFY, whose value 1 means
// MDB_NO_DIALOG to OpenMsgStore.
#define MDB_WRITE ((ULONG)0x00000004)
#define MDB_TEMPORARY ((ULONG)0x00000020)
#define MDB_NO_MAIL ((ULONG)0x00000080)

#define AB_NO_DIALOG ((ULONG)0x00000001)

#define KEEP_OPEN_READONLY ((ULONG)0x00000001)
// Without one of the KEEP_OPEN bits an object should not be used after SaveChanges except to
// release it.
#define KEEP_OPEN_READWRITE ((ULONG)0x00000002)
#define FORCE_SAVE ((ULONG)0x00000004)

#define FORCE_SUBMIT ((ULONG)0x00000001)

#define MSGFLAG_READ ((ULONG)0x00000001)
#define MSGFLAG_UNMODIFIED ((ULONG)0x00000002)
#define MSGFLAG_SUBMIT ((ULONG)0x00000004)
// This store keeps READ and UNSENT as the Maildir flags S and D, while HASATTACH is worked out
// from the content. A read draft with an attachment shows 0x1 | 0x8 | 0x10 = 0x19.
#define MSGFLAG_UNSENT ((ULONG)0x00000008)
#define MSGFLAG_HASATTACH ((ULONG)0x00000010)
#define MSGFLAG_FROMME ((ULONG)0x00000020)

#define SUPPRESS_RECEIPT ((ULONG)0x00000001)
// Turns the call round: SetReadFlag with no flags marks a message read, with this bit it marks it
// unread.
#define CLEAR_READ_FLAG ((ULONG)0x00000004)
#define GENERATE_RECEIPT_ONLY ((ULONG)0x00000010)
#define CLEAR_RN_PENDING ((ULONG)0x00000020)
#define CLEAR_NRN_PENDING ((ULONG)0x00000040)

#define MAPI_TO 1
// Recipient types are numbers, not bits, so they must be compared for equality: MAPI_BCC is 3,
// which as bits would contain both MAPI_TO and MAPI_CC.
#define MAPI_CC 2
#define MAPI_BCC 3
#define MAPI_ORIG 0

#define NO_ATTACHMENT ((ULONG)0x00000000)
// Also numbers: ATTACH_EMBEDDED_MSG is 5 and would pass a bit test for this one. The method tells
// where the content lies, here in PR_ATTACH_DATA_BIN, for embedded messages behind
// PR_ATTACH_DATA_OBJ.
#define ATTACH_BY_VALUE ((ULONG)0x00000001)
#define ATTACH_BY_REFERENCE ((ULONG)0x00000002)
#define ATTACH_EMBEDDED_MSG ((ULONG)0x00000005)
#define ATTACH_OLE ((ULONG)0x00000006)

// The object types are what OpenEntry reports and PR_OBJECT_TYPE holds, and are likewise compared
// for equality.
#define MAPI_STORE ((ULONG)0x00000001)
#define MAPI_ADDRBOOK ((ULONG)0x00000002)
#define MAPI_FOLDER ((ULONG)0x00000003)
#define MAPI_ABCONT ((ULONG)0x00000004)
#define MAPI_MESSAGE ((ULONG)0x00000005)
#define MAPI_MAILUSER ((ULONG)0x00000006)
#define MAPI_ATTACH ((ULONG)0x00000007)
#define MAPI_DISTLIST ((ULONG)0x00000008)
#define MAPI_PROFSECT ((ULONG)0x00000009)
#define MAPI_STATUS ((ULONG)0x0000000A)
#define MAPI_SESSION ((ULONG)0x0000000B)

#define FOLDER_ROOT ((ULONG)0x00000000)
#define FOLDER_GENERIC ((ULONG)0x00000001)
#define FOLDER_SEARCH ((ULONG)0x00000002)

#define LOGOFF_NO_WAIT ((ULONG)0x00000001)
#define LOGOFF_ORDERLY ((ULONG)0x00000002)
#define LOGOFF_PURGE ((ULONG)0x00000004)
#define LOGOFF_ABORT ((ULONG)0x00000008)
#define LOGOFF_QUIET ((ULONG)0x00000010)

#define TBL_ASYNC ((ULONG)0x00000001)
#define TBL_BATCH ((ULONG)0x00000002)
// Shares the value 1 with TBL_ASYNC and TBL_ALL_COLUMNS; which is meant depends on the call. This
// one lets QueryRows read without moving the cursor.
#define TBL_NOADVANCE ((ULONG)0x00000001)
#define TBL_ALL_COLUMNS ((ULONG)0x00000001)
// These three positions exist in any table, so CreateBookmark has to hand out other numbers.
#define BOOKMARK_BEGINNING ((BOOKMARK)0)
#define BOOKMARK_CURRENT ((BOOKMARK)1)
#define BOOKMARK_END ((BOOKMARK)2)
#define TABLE_SORT_ASCEND ((ULONG)0x00000000)
// ASCEND is 0 and cannot be found by a bit test; an order is ascending when it equals zero.
#define TABLE_SORT_DESCEND ((ULONG)0x00000001)
#define TABLE_SORT_COMBINE ((ULONG)0x00000002)
#define DIR_BACKWARD ((ULONG)0x00000001)
#define TBLSTAT_COMPLETE ((ULONG)0)
#define TBLTYPE_SNAPSHOT ((ULONG)0)
#define TBLTYPE_KEYSET ((ULONG)1)
#define TBLTYPE_DYNAMIC ((ULONG)2)

#define RES_AND ((ULONG)0x00000000)
// A RES_ value says which member of the union in SRestriction is filled in. A mismatch is not
// detected and makes the reader take one structure's fields for another's.
#define RES_OR ((ULONG)0x00000001)
#define RES_NOT ((ULONG)0x00000002)
#define RES_CONTENT ((ULONG)0x00000003)
#define RES_PROPERTY ((ULONG)0x00000004)
#define RES_COMPAREPROPS ((ULONG)0x00000005)
#define RES_BITMASK ((ULONG)0x00000006)
#define RES_SIZE ((ULONG)0x00000007)
#define RES_EXIST ((ULONG)0x00000008)
#define RES_SUBRESTRICTION ((ULONG)0x00000009)
#define RES_COMMENT ((ULONG)0x0000000A)

#define RELOP_LT ((ULONG)0)
#define RELOP_LE ((ULONG)1)
#define RELOP_GT ((ULONG)2)
#define RELOP_GE ((ULONG)3)
#define RELOP_EQ ((ULONG)4)
#define RELOP_NE ((ULONG)5)
#define RELOP_RE ((ULONG)6)

#define FL_FULLSTRING ((ULONG)0x00000000)
// The low half picks one way of matching, the high half adds bits: a substring search that ignores
// case is 0x00010001. FL_FULLSTRING is 0 and applies when neither SUBSTRING nor PREFIX is given.
#define FL_SUBSTRING ((ULONG)0x00000001)
#define FL_PREFIX ((ULONG)0x00000002)
#define FL_IGNORECASE ((ULONG)0x00010000)
#define FL_IGNORENONSPACE ((ULONG)0x00020000)
#define FL_LOOSE ((ULONG)0x00040000)

#define BMR_EQZ ((ULONG)0x00000000)
#define BMR_NEZ ((ULONG)0x00000001)

#define STGC_DEFAULT 0
#define STGC_OVERWRITE 1
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STGM_READ 0x00000000L
// Read access is 0, so it shows only as the absence of STGM_WRITE and STGM_READWRITE; STGM_DIRECT
// is likewise the absence of STGM_TRANSACTED.
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_CREATE 0x00001000L
#define STGM_SHARE_DENY_NONE 0x00000040L
// The four sharing modes are values of one field and not bits: 0x30 here does not mean 0x20 and
// 0x10 together. Mask with 0x70 before comparing.
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_DIRECT 0x00000000L
#define STGM_TRANSACTED 0x00010000L
#define STGM_DELETEONRELEASE 0x04000000L
// Asks OpenStreamOnFile to make up a new file name, which is what its prefix argument is for.
#define SOF_UNIQUEFILENAME 0x80000000L
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define STGTY_STREAM 2

// Status table rows.
#define MAPI_STORE_PROVIDER ((ULONG)33)
#define MAPI_AB_PROVIDER ((ULONG)35)
#define MAPI_TRANSPORT_PROVIDER ((ULONG)36)
#define MAPI_SPOOLER ((ULONG)37)
#define MAPI_SUBSYSTEM ((ULONG)39)
// Two kinds of numbers follow the provider types: the STATUS_DEFAULT_STORE and
// STATUS_PRIMARY_IDENTITY bits go into PR_RESOURCE_FLAGS, the remaining STATUS_ bits of this group
// into PR_STATUS_CODE. An available transport that is sending shows 0x00200001 there.
#define STATUS_DEFAULT_STORE ((ULONG)0x00000002)
#define STATUS_PRIMARY_IDENTITY ((ULONG)0x00000004)
#define STATUS_AVAILABLE ((ULONG)0x00000001)
#define STATUS_OUTBOUND_ENABLED ((ULONG)0x00100000)
#define STATUS_OUTBOUND_ACTIVE ((ULONG)0x00200000)
#define STATUS_OUTBOUND_FLUSH ((ULONG)0x00400000)

// What the message side answers to: recipients, folders, the address book,
// personal folders and store logons.
#define MODRECIP_ADD ((ULONG)0x00000002)
// ModifyRecipients takes one of these three per call. With none of them it replaces the whole
// recipient list, so a forgotten MODRECIP_ADD loses the recipients already there.
#define MODRECIP_MODIFY ((ULONG)0x00000004)
#define MODRECIP_REMOVE ((ULONG)0x00000008)
// Fills a hierarchy table with the deeper folders as well as the direct children; PR_DEPTH then
// tells the levels apart.
#define CONVENIENT_DEPTH ((ULONG)0x00000001)
#define SHOW_SOFT_DELETES ((ULONG)0x00000002)
#define MAPI_ASSOCIATED ((ULONG)0x00000040)
// Without this bit CopyMessages leaves the source messages in place.
#define MESSAGE_MOVE ((ULONG)0x00000001)
#define MESSAGE_DIALOG ((ULONG)0x00000002)
#define DELETE_HARD_DELETE ((ULONG)0x00000010)
#define FOLDER_DIALOG ((ULONG)0x00000002)
#define DEL_ASSOCIATED ((ULONG)0x00000008)
#define ATTACH_DIALOG ((ULONG)0x00000001)
#define MAPI_LOGOFF_SHARED ((ULONG)0x00000001)
#define MAPI_LOGOFF_UI ((ULONG)0x00000002)
#define MDB_ONLINE ((ULONG)0x00000100)
#define MAPI_SEND_NO_RICH_INFO ((ULONG)0x00010000)
// Not interchangeable with MAPI_SEND_NO_RICH_INFO: that one is a flag for CreateOneOff, this one
// is stored in the one-off entry id's 16-bit flags. Shifting the first right by 16 gives the
// second.
#define MAPI_ONE_OFF_NO_RICH_INFO ((ULONG)0x0001)
#define EMS_AB_ADDRESS_LOOKUP ((ULONG)0x00000001)
#define DT_MAILUSER ((ULONG)0x00000000)
#define STORE_ENTRYID_UNIQUE ((ULONG)0x00000001)
// The STORE_ names are bits of PR_STORE_SUPPORT_MASK: modify, create, attach and submit together
// make 0x10 + 0x20 + 0x40 + 0x800 = 0x870.
#define STORE_MODIFY_OK ((ULONG)0x00000010)
#define STORE_CREATE_OK ((ULONG)0x00000020)
#define STORE_ATTACH_OK ((ULONG)0x00000040)
#define STORE_SUBMIT_OK ((ULONG)0x00000800)
#define STATUS_VALIDATE_STATE ((ULONG)0x00000001)
#define STATUS_SETTINGS_DIALOG ((ULONG)0x00000002)
#define STATUS_FLUSH_QUEUES ((ULONG)0x00000008)
#define PR_DISPLAY_TYPE PROP_TAG(PT_LONG, 0x3900)
#define PR_PST_PATH PROP_TAG(PT_STRING8, 0x6700)
#define PR_MAILBOX_OWNER_ENTRYID PROP_TAG(PT_BINARY, 0x661B)
#define PR_MAILBOX_OWNER_NAME PROP_TAG(PT_STRING8, 0x661C)
#define PR_TRANSPORT_MESSAGE_HEADERS PROP_TAG(PT_STRING8, 0x007D)

// ---------------------------------------------------------------- structures

typedef ULONG FLAGS;
typedef ULONG BOOKMARK;
typedef BOOKMARK* LPBOOKMARK;

// 16 bytes like a GUID, but made of bytes alone, so it needs no alignment and may be laid over any
// position in a buffer.
struct MAPIUID {
    BYTE ab[16];
};
typedef MAPIUID* LPMAPIUID;

// The trailing array stands for data of any length, and sizeof gives 5 whatever the id. The true
// length travels beside the pointer, so copying and comparing must use that count.
struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};
typedef ENTRYID* LPENTRYID;

// The data may contain zero bytes and has no terminator. Copying the structure copies the pointer
// alone, so both copies then refer to the same memory.
struct SBinary {
    ULONG cb;
    LPBYTE lpb;
};
typedef SBinary* LPSBinary;

struct SBinaryArray {
    ULONG cValues;
    SBinary* lpbin;
};
// A message list for CopyMessages or DeleteMessages has the same type as a PT_MV_BINARY value: a
// count and an array of entry ids.
typedef SBinaryArray ENTRYLIST;
typedef ENTRYLIST* LPENTRYLIST;

struct SLongArray {
    ULONG cValues;
    LONG* lpl;
};
struct SLPSTRArray {
    ULONG cValues;
    LPSTR* lppszA;
};

// The low half is declared first, which lines the two halves up with int64 on a little-endian
// machine. The amount is scaled by 10,000, so 1.50 is stored as 15000.
union CURRENCY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};

// Only the member that fits the type in the tag is valid: bin for PT_BINARY, lpszA for PT_STRING8,
// err for PT_ERROR. The union cannot tell when another one is read. Strings and arrays are
// pointers into memory that someone else frees.
union _PV {
    short int i;
    LONG l;
    ULONG ul;
    float flt;
    double dbl;
    unsigned short int b;
    CURRENCY cur;
    double at;
    FILETIME ft;
    LPSTR lpszA;
    SBinary bin;
    LPWSTR lpszW;
    LPGUID lpguid;
    LARGE_INTEGER li;
    SLongArray MVl;
    SLPSTRArray MVszA;
    SBinaryArray MVbin;
    SCODE err;
    LONG x;
};

// The padding puts Value at offset 8, where its 8-byte members are aligned. With 64-bit pointers
// the union takes 16 bytes, so one property value takes 4 + 4 + 16 = 24.
struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    union _PV Value;
};
typedef SPropValue* LPSPropValue;

// Declared with one tag but used with cValues of them; the space for the others must be part of
// the allocation.
struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};
typedef SPropTagArray* LPSPropTagArray;
// Three tags need 4 + 3 * 4 = 16 bytes. sizeof(SPropTagArray) already counts one tag, so adding to
// it would ask for too much.
#define CbNewSPropTagArray(_ctag) (offsetof(SPropTagArray, aulPropTag) + (_ctag) * sizeof(ULONG))
// Defines a variable of a new type with the same layout and room for a constant number of tags.
// The types are unrelated to the compiler, so it has to be cast to LPSPropTagArray when passed,
// and cValues must still be filled in.
#define SizedSPropTagArray(_ctag, _name) \
    struct _SPropTagArray_##_name {      \
        ULONG cValues;                   \
        ULONG aulPropTag[_ctag];         \
    } _name

// ulIndex is the position in the array the caller passed, not a property id. SetProps can succeed
// as a whole and still report single properties here, so a caller that depends on each value has
// to look at the list.
struct SPropProblem {
    ULONG ulIndex;
    ULONG ulPropTag;
    SCODE scode;
};
struct SPropProblemArray {
    ULONG cProblem;
    SPropProblem aProblem[1];
};
typedef SPropProblemArray* LPSPropProblemArray;

// The leading pad gives a row the layout of ADRENTRY, so a row set and an address list can be cast
// into each other. Change one of the two structures and the other must follow.
struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    LPSPropValue lpProps;
};
typedef SRow* LPSRow;

// The properties of each row are a block of their own, which is why FreeProws releases the rows
// one by one before the set.
struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
typedef SRowSet* LPSRowSet;
// offsetof includes the gap behind the count: with 64-bit pointers the rows begin at 8 and each
// takes 16 bytes, so two rows need 8 + 2 * 16 = 40.
#define CbNewSRowSet(_crow) (offsetof(SRowSet, aRow) + (_crow) * sizeof(SRow))

// rgPropVals must be a separate MAPIAllocateBuffer block per entry, since ResolveName may free it
// and put a larger one in its place.
struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    LPSPropValue rgPropVals;
};
typedef ADRENTRY* LPADRENTRY;

struct ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[1];
};
typedef ADRLIST* LPADRLIST;
#define CbNewADRLIST(_centries) (offsetof(ADRLIST, aEntries) + (_centries) * sizeof(ADRENTRY))

// Named before its definition because the structures below point back to it. A restriction is thus
// a tree whose inner nodes are AND, OR and NOT.
struct SRestriction;
typedef SRestriction* LPSRestriction;

// lpRes is the first of cRes restrictions lying side by side, not a list of pointers: two
// conditions are lpRes[0] and lpRes[1].
struct SAndRestriction {
    ULONG cRes;
    LPSRestriction lpRes;
};
struct SOrRestriction {
    ULONG cRes;
    LPSRestriction lpRes;
};
// Unlike AND and OR there is no count: lpRes is a single restriction.
struct SNotRestriction {
    ULONG ulReserved;
    LPSRestriction lpRes;
};
// The tag names the column to search, while lpProp carries the text to look for in a property
// value of its own; the types of the two have to agree.
struct SContentRestriction {
    ULONG ulFuzzyLevel;
    ULONG ulPropTag;
    LPSPropValue lpProp;
};
// Reads as column, operator, value: RELOP_GE on PR_MESSAGE_SIZE with 1000 lets through 1000 and
// above.
struct SPropertyRestriction {
    ULONG relop;
    ULONG ulPropTag;
    LPSPropValue lpProp;
};
// Both tags name columns of the same row, so no value is given.
struct SComparePropsRestriction {
    ULONG relop;
    ULONG ulPropTag1;
    ULONG ulPropTag2;
};
// The column is and-ed with ulMask and the result compared with zero. BMR_EQZ on PR_MESSAGE_FLAGS
// with MSGFLAG_READ finds unread messages: 0x18 & 0x1 is 0 and matches, 0x19 & 0x1 is 1 and does
// not.
struct SBitMaskRestriction {
    ULONG relBMR;
    ULONG ulPropTag;
    ULONG ulMask;
};
struct SSizeRestriction {
    ULONG relop;
    ULONG ulPropTag;
    ULONG cb;
};
// Put under an AND together with a comparison where rows may lack the property, since the outcome
// of comparing an absent property is not defined.
struct SExistRestriction {
    ULONG ulReserved1;
    ULONG ulPropTag;
    ULONG ulReserved2;
};
struct SSubRestriction {
    ULONG ulSubObject;
    LPSRestriction lpRes;
};
// The property values are notes for whoever built the restriction and do not influence which rows
// match; lpRes alone does.
struct SCommentRestriction {
    ULONG cValues;
    LPSRestriction lpRes;
    LPSPropValue lpProp;
};

struct SRestriction {
    ULONG rt;
    // The members overlay each other. Because RES_AND is 0, a structure filled with zeros reads as
    // an AND over no conditions.
    union {
        SComparePropsRestriction resCompareProps;
        SAndRestriction resAnd;
        SOrRestriction resOr;
        SNotRestriction resNot;
        SContentRestriction resContent;
        SPropertyRestriction resProperty;
        SBitMaskRestriction resBitMask;
        SSizeRestriction resSize;
        SExistRestriction resExist;
        SSubRestriction resSub;
        SCommentRestriction resComment;
    } res;
};

struct SSortOrder {
    ULONG ulPropTag;
    ULONG ulOrder;
};
// The first cCategories of the cSorts columns group the rows, and cExpanded of these groups start
// open, so cExpanded <= cCategories <= cSorts. A plain sort sets both to 0. Two columns need 12 +
// 2 * 8 = 28 bytes, while sizeof gives 20, room for one.
struct SSortOrderSet {
    ULONG cSorts;
    ULONG cCategories;
    ULONG cExpanded;
    SSortOrder aSort[1];
};
typedef SSortOrderSet* LPSSortOrderSet;

// The strings belong to the same allocation as the structure, so freeing the structure with
// MAPIFreeBuffer frees them as well.
struct MAPIERROR {
    ULONG ulVersion;
    LPTSTR lpszError;
    LPTSTR lpszComponent;
    ULONG ulLowLevelError;
    ULONG ulContext;
};
typedef MAPIERROR* LPMAPIERROR;
#define MAPI_ERROR_VERSION 0x00000000L

struct MAPIINIT_0 {
    ULONG ulVersion;
    ULONG ulFlags;
};
typedef MAPIINIT_0 MAPIINIT;
typedef MAPIINIT* LPMAPIINIT;

// ulKind decides whether Kind holds a number or a wide string, and the GUID names the set within
// which that number or string is unique.
struct MAPINAMEID {
    LPGUID lpguid;
    ULONG ulKind;
    union {
        LONG lID;
        LPWSTR lpwstrName;
    } Kind;
};
typedef MAPINAMEID* LPMAPINAMEID;

// Stat allocates pwcsName for the caller to free, unless it is asked with STATFLAG_NONAME. The
// size has 64 bits although a single Read or Write counts in 32.
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct NOTIFICATION;
typedef NOTIFICATION* LPNOTIFICATION;

// ---------------------------------------------------------------- interfaces

struct IUnknown;
// The interfaces mention each other in their arguments, in both directions, so all names must be
// known before the first definition.
struct IMAPIAdviseSink;
struct IMAPIProgress;
struct IMAPIProp;
struct IMAPITable;
struct IMAPIContainer;
struct IMAPIFolder;
struct IMsgStore;
struct IMessage;
struct IAttach;
struct IAddrBook;
struct IMAPISession;
struct IProfAdmin;
struct IMsgServiceAdmin;
struct IProfSect;
struct IProviderAdmin;
struct ISequentialStream;
struct IStream;

typedef IUnknown* LPUNKNOWN;
typedef IMAPIAdviseSink* LPMAPIADVISESINK;
typedef IMAPIProgress* LPMAPIPROGRESS;
typedef IMAPIProp* LPMAPIPROP;
typedef IMAPITable* LPMAPITABLE;
typedef IMAPIContainer* LPMAPICONTAINER;
typedef IMAPIFolder* LPMAPIFOLDER;
// The pointer names do not all follow the interface names: LPMDB is a message store,
// LPSERVICEADMIN an IMsgServiceAdmin.
typedef IMsgStore* LPMDB;
typedef IMessage* LPMESSAGE;
typedef IAttach* LPATTACH;
typedef IAddrBook* LPADRBOOK;
typedef IMAPISession* LPMAPISESSION;
typedef IProfAdmin* LPPROFADMIN;
typedef IMsgServiceAdmin* LPSERVICEADMIN;
typedef IProfSect* LPPROFSECT;
typedef IProviderAdmin* LPPROVIDERADMIN;
typedef IStream* LPSTREAM;

// These three are function types; the LP names below add the pointer. They let OpenStreamOnFile
// take the caller's allocator as an argument.
typedef SCODE(STDMETHODCALLTYPE ALLOCATEBUFFER)(ULONG cbSize, LPVOID* lppBuffer);
// lpObject must be a block that came from the first allocator. The new piece is chained to it and
// goes when it is freed, so it must not be freed by itself.
typedef SCODE(STDMETHODCALLTYPE ALLOCATEMORE)(ULONG cbSize, LPVOID lpObject, LPVOID* lppBuffer);
typedef ULONG(STDAPICALLTYPE FREEBUFFER)(LPVOID lpBuffer);
typedef ALLOCATEBUFFER* LPALLOCATEBUFFER;
typedef ALLOCATEMORE* LPALLOCATEMORE;
typedef FREEBUFFER* LPFREEBUFFER;

// The interfaces below all derive from this one, so their method tables begin with these three.
// The order of declaration fixes the place of each method in the table: code that implements an
// interface and code that calls it must be built against the same order.
struct IUnknown {
    // A pointer handed out here is already counted for the caller, who owes one Release for it.
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so nobody can delete an object through an interface pointer and bypass its count;
    // not virtual, so it adds nothing to the method table. The interfaces below repeat this for
    // the same reasons.
    ~IUnknown() = default;
};

// Implemented by the client and called by the emulated side, so the client's object must stay
// valid until Unadvise.
struct IMAPIAdviseSink : IUnknown {
    virtual ULONG OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications) = 0;

protected:
    ~IMAPIAdviseSink() = default;
};

struct IMAPIProgress : IUnknown {
    virtual HRESULT Progress(ULONG ulValue, ULONG ulCount, ULONG ulTotal) = 0;
    virtual HRESULT GetFlags(ULONG* lpulFlags) = 0;
    virtual HRESULT GetMax(ULONG* lpulMax) = 0;
    virtual HRESULT GetMin(ULONG* lpulMin) = 0;
    virtual HRESULT SetLimits(ULONG* lpulMin, ULONG* lpulMax, ULONG* lpulFlags) = 0;

protected:
    ~IMAPIProgress() = default;
};

struct IMAPIProp : IUnknown {
    virtual HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) = 0;
    // For an attachment this writes into the open message and not yet into the store, so
    // attachments are saved first and their message after them.
    virtual HRESULT SaveChanges(ULONG ulFlags) = 0;
    // Values come back in the order of the requested tags, one per tag, even where a property is
    // absent. They form one allocation, freed as a whole with MAPIFreeBuffer.
    virtual HRESULT GetProps(LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues,
                             LPSPropValue* lppPropArray) = 0;
    virtual HRESULT GetPropList(ULONG ulFlags, LPSPropTagArray* lppPropTagArray) = 0;
    // The way to values too long for GetProps: asked for IID_IStream it gives a stream over the
    // property, which is read or written piece by piece.
    virtual HRESULT OpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags,
                                 LPUNKNOWN* lppUnk) = 0;
    virtual HRESULT SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) = 0;
    virtual HRESULT DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) = 0;
    virtual HRESULT CopyTo(ULONG ciidExclude, LPCIID rgiidExclude, LPSPropTagArray lpExcludeProps,
                           ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, LPCIID lpInterface, LPVOID lpDestObj,
                           ULONG ulFlags, LPSPropProblemArray* lppProblems) = 0;
    virtual HRESULT CopyProps(LPSPropTagArray lpIncludeProps, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                              LPCIID lpInterface, LPVOID lpDestObj, ULONG ulFlags,
                              LPSPropProblemArray* lppProblems) = 0;
    virtual HRESULT GetNamesFromIDs(LPSPropTagArray* lppPropTags, LPGUID lpPropSetGuid, ULONG ulFlags,
                                    ULONG* lpcPropNames, LPMAPINAMEID** lpppPropNames) = 0;
    // The tags come back with an id but type PT_UNSPECIFIED, so the caller adds the type with
    // CHANGE_PROP_TYPE: 0x80010000 becomes 0x8001001E for a string.
    virtual HRESULT GetIDsFromNames(ULONG cPropNames, LPMAPINAMEID* lppPropNames, ULONG ulFlags,
                                    LPSPropTagArray* lppPropTags) = 0;

protected:
    ~IMAPIProp() = default;
};

// A table is a cursor over rows. Columns, restriction and sort order are set before reading; a new
// restriction or sort order puts the cursor back to the beginning and makes earlier bookmarks
// invalid.
struct IMAPITable : IUnknown {
    virtual HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) = 0;
    virtual HRESULT Advise(ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink, ULONG* lpulConnection) = 0;
    virtual HRESULT Unadvise(ULONG ulConnection) = 0;
    virtual HRESULT GetStatus(ULONG* lpulTableStatus, ULONG* lpulTableType) = 0;
    virtual HRESULT SetColumns(LPSPropTagArray lpPropTagArray, ULONG ulFlags) = 0;
    virtual HRESULT QueryColumns(ULONG ulFlags, LPSPropTagArray* lpPropTagArray) = 0;
    virtual HRESULT GetRowCount(ULONG ulFlags, ULONG* lpulCount) = 0;
    // Moves stop at either end, which is no error: with the cursor before the ninth of ten rows, a
    // move by 5 reaches the end and reports 2.
    virtual HRESULT SeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) = 0;
    virtual HRESULT SeekRowApprox(ULONG ulNumerator, ULONG ulDenominator) = 0;
    virtual HRESULT QueryPosition(ULONG* lpulRow, ULONG* lpulNumerator, ULONG* lpulDenominator) = 0;
    // The row at the origin is examined too. To find the next match after a hit, the cursor must
    // first be moved past the row just found.
    virtual HRESULT FindRow(LPSRestriction lpRestriction, BOOKMARK bkOrigin, ULONG ulFlags) = 0;
    virtual HRESULT Restrict(LPSRestriction lpRestriction, ULONG ulFlags) = 0;
    virtual HRESULT CreateBookmark(BOOKMARK* lpbkPosition) = 0;
    virtual HRESULT FreeBookmark(BOOKMARK bkPosition) = 0;
    virtual HRESULT SortTable(LPSSortOrderSet lpSortCriteria, ULONG ulFlags) = 0;
    virtual HRESULT QuerySortOrder(LPSSortOrderSet* lppSortCriteria) = 0;
    // At the end of the table this succeeds with no rows, so a reading loop ends on cRows == 0 and
    // not on an error. A negative count reads backwards.
    virtual HRESULT QueryRows(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows) = 0;
    virtual HRESULT Abort() = 0;
    virtual HRESULT ExpandRow(ULONG cbInstanceKey, LPBYTE pbInstanceKey, ULONG ulRowCount, ULONG ulFlags,
                              LPSRowSet* lppRows, ULONG* lpulMoreRows) = 0;
    virtual HRESULT CollapseRow(ULONG cbInstanceKey, LPBYTE pbInstanceKey, ULONG ulFlags, ULONG* lpulRowCount) = 0;
    virtual HRESULT WaitForCompletion(ULONG ulFlags, ULONG ulTimeout, ULONG* lpulTableStatus) = 0;
    virtual HRESULT GetCollapseState(ULONG ulFlags, ULONG cbInstanceKey, LPBYTE lpbInstanceKey,
                                     ULONG* lpcbCollapseState, LPBYTE* lppbCollapseState) = 0;
    virtual HRESULT SetCollapseState(ULONG ulFlags, ULONG cbCollapseState, LPBYTE pbCollapseState,
                                     BOOKMARK* lpbkLocation) = 0;

protected:
    ~IMAPITable() = default;
};

struct IMAPIContainer : IMAPIProp {
    virtual HRESULT GetContentsTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT GetHierarchyTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    // Hands out an IUnknown pointer for whatever the id names; *lpulObjType has to be checked
    // before casting it to a folder or a message.
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                              ULONG* lpulObjType, LPUNKNOWN* lppUnk) = 0;
    virtual HRESULT SetSearchCriteria(LPSRestriction lpRestriction, LPENTRYLIST lpContainerList,
                                      ULONG ulSearchFlags) = 0;
    virtual HRESULT GetSearchCriteria(ULONG ulFlags, LPSRestriction* lppRestriction, LPENTRYLIST* lppContainerList,
                                      ULONG* lpulSearchState) = 0;

protected:
    ~IMAPIContainer() = default;
};

struct IMAPIFolder : IMAPIContainer {
    // The new message does not appear in the folder until its SaveChanges; until then MessagePlace
    // has no file for it.
    virtual HRESULT CreateMessage(LPCIID lpInterface, ULONG ulFlags, LPMESSAGE* lppMessage) = 0;
    // A copied or moved message has a new entry id, since the id is made from store, folder and
    // unique name. If some messages failed, the result is MAPI_W_PARTIAL_COMPLETION, which passes
    // SUCCEEDED.
    virtual HRESULT CopyMessages(LPENTRYLIST lpMsgList, LPCIID lpInterface, LPVOID lpDestFolder, ULONG_PTR ulUIParam,
                                 LPMAPIPROGRESS lpProgress, ULONG ulFlags) = 0;
    virtual HRESULT DeleteMessages(LPENTRYLIST lpMsgList, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                                   ULONG ulFlags) = 0;
    virtual HRESULT CreateFolder(ULONG ulFolderType, LPTSTR lpszFolderName, LPTSTR lpszFolderComment,
                                 LPCIID lpInterface, ULONG ulFlags, LPMAPIFOLDER* lppFolder) = 0;
    virtual HRESULT CopyFolder(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, LPVOID lpDestFolder,
                               LPTSTR lpszNewFolderName, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                               ULONG ulFlags) = 0;
    virtual HRESULT DeleteFolder(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                                 ULONG ulFlags) = 0;
    virtual HRESULT SetReadFlags(LPENTRYLIST lpMsgList, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                                 ULONG ulFlags) = 0;
    virtual HRESULT GetMessageStatus(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags,
                                     ULONG* lpulMessageStatus) = 0;
    virtual HRESULT SetMessageStatus(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulNewStatus,
                                     ULONG ulNewStatusMask, ULONG* lpulOldStatus) = 0;
    virtual HRESULT SaveContentsSort(LPSSortOrderSet lpSortCriteria, ULONG ulFlags) = 0;
    virtual HRESULT EmptyFolder(ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) = 0;

protected:
    ~IMAPIFolder() = default;
};

struct IMsgStore : IMAPIProp {
    virtual HRESULT Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
                           ULONG* lpulConnection) = 0;
    virtual HRESULT Unadvise(ULONG ulConnection) = 0;
    // Needed because two different byte strings may name the same object, so unequal bytes prove
    // nothing.
    virtual HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
                                    ULONG ulFlags, ULONG* lpulResult) = 0;
    // Declared again because a store derives from IMAPIProp and not from IMAPIContainer. A store
    // pointer therefore cannot be cast to a container, whose table has other methods in these
    // places.
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                              ULONG* lpulObjType, LPUNKNOWN* lppUnk) = 0;
    virtual HRESULT SetReceiveFolder(LPTSTR lpszMessageClass, ULONG ulFlags, ULONG cbEntryID,
                                     LPENTRYID lpEntryID) = 0;
    virtual HRESULT GetReceiveFolder(LPTSTR lpszMessageClass, ULONG ulFlags, ULONG* lpcbEntryID,
                                     LPENTRYID* lppEntryID, LPTSTR* lppszExplicitClass) = 0;
    virtual HRESULT GetReceiveFolderTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT StoreLogoff(ULONG* lpulFlags) = 0;
    virtual HRESULT AbortSubmit(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags) = 0;
    virtual HRESULT GetOutgoingQueue(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT SetLockState(LPMESSAGE lpMessage, ULONG ulLockState) = 0;
    virtual HRESULT FinishedMsg(ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) = 0;
    virtual HRESULT NotifyNewMail(LPNOTIFICATION lpNotification) = 0;

protected:
    ~IMsgStore() = default;
};

struct IMessage : IMAPIProp {
    virtual HRESULT GetAttachmentTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    // The number is the attachment's PR_ATTACH_NUM, not its position in the attachment table; the
    // two part ways once an attachment has been deleted.
    virtual HRESULT OpenAttach(ULONG ulAttachmentNum, LPCIID lpInterface, ULONG ulFlags, LPATTACH* lppAttach) = 0;
    virtual HRESULT CreateAttach(LPCIID lpInterface, ULONG ulFlags, ULONG* lpulAttachmentNum,
                                 LPATTACH* lppAttach) = 0;
    virtual HRESULT DeleteAttach(ULONG ulAttachmentNum, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                                 ULONG ulFlags) = 0;
    virtual HRESULT GetRecipientTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT ModifyRecipients(ULONG ulFlags, LPADRLIST lpMods) = 0;
    // On success the message may have been moved or deleted by the transport, so the pointer
    // should then be used for Release alone.
    virtual HRESULT SubmitMessage(ULONG ulFlags) = 0;
    virtual HRESULT SetReadFlag(ULONG ulFlags) = 0;

protected:
    ~IMessage() = default;
};

// Adds no method, since an attachment is handled through its properties. As a type of its own it
// keeps attachments and messages from being mixed up at compile time.
struct IAttach : IMAPIProp {
protected:
    ~IAttach() = default;
};

struct IMailUser : IMAPIProp {
protected:
    ~IMailUser() = default;
};

struct IAddrBook : IMAPIProp {
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                              ULONG* lpulObjType, LPUNKNOWN* lppUnk) = 0;
    virtual HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
                                    ULONG ulFlags, ULONG* lpulResult) = 0;
    virtual HRESULT Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
                           ULONG* lpulConnection) = 0;
    virtual HRESULT Unadvise(ULONG ulConnection) = 0;
    // The entry id contains the name, type and address themselves, so it works without an entry in
    // any address book.
    virtual HRESULT CreateOneOff(LPTSTR lpszName, LPTSTR lpszAdrType, LPTSTR lpszAddress, ULONG ulFlags,
                                 ULONG* lpcbEntryID, LPENTRYID* lppEntryID) = 0;
    virtual HRESULT NewEntry(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cbEIDContainer, LPENTRYID lpEIDContainer,
                             ULONG cbEIDNewEntryTpl, LPENTRYID lpEIDNewEntryTpl, ULONG* lpcbEIDNewEntry,
                             LPENTRYID* lppEIDNewEntry) = 0;
    // Changes the list in place: resolved entries gain an entry id, which can mean a new
    // rgPropVals array, so pointers into the old one must not be kept. Several matches give
    // MAPI_E_AMBIGUOUS_RECIP, none gives MAPI_E_NOT_FOUND.
    virtual HRESULT ResolveName(ULONG_PTR ulUIParam, ULONG ulFlags, LPTSTR lpszNewEntryTitle,
                                LPADRLIST lpAdrList) = 0;
    virtual HRESULT Address(ULONG_PTR* lpulUIParam, LPVOID lpAdrParms, LPADRLIST* lppAdrList) = 0;
    virtual HRESULT Details(ULONG_PTR* lpulUIParam, LPVOID lpfnDismiss, LPVOID lpvDismissContext, ULONG cbEntryID,
                            LPENTRYID lpEntryID, LPVOID lpfButtonCallback, LPVOID lpvButtonContext,
                            LPTSTR lpszButtonText, ULONG ulFlags) = 0;
    virtual HRESULT RecipOptions(ULONG_PTR ulUIParam, ULONG ulFlags, LPADRENTRY lpRecip) = 0;
    virtual HRESULT QueryDefaultRecipOpt(LPTSTR lpszAdrType, ULONG ulFlags, ULONG* lpcValues,
                                         LPSPropValue* lppOptions) = 0;
    virtual HRESULT GetPAB(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) = 0;
    virtual HRESULT SetPAB(ULONG cbEntryID, LPENTRYID lpEntryID) = 0;
    virtual HRESULT GetDefaultDir(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) = 0;
    virtual HRESULT SetDefaultDir(ULONG cbEntryID, LPENTRYID lpEntryID) = 0;
    virtual HRESULT GetSearchPath(ULONG ulFlags, LPSRowSet* lppSearchPath) = 0;
    virtual HRESULT SetSearchPath(ULONG ulFlags, LPSRowSet lpSearchPath) = 0;
    virtual HRESULT PrepareRecips(ULONG ulFlags, LPSPropTagArray lpPropTagArray, LPADRLIST lpRecipList) = 0;

protected:
    ~IAddrBook() = default;
};

// Derives from IUnknown directly, as a session has no properties; that is why it declares its own
// GetLastError.
struct IMAPISession : IUnknown {
    virtual HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) = 0;
    virtual HRESULT GetMsgStoresTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    // The id comes from a row of the stores table, so that table is usually read first, with
    // PR_DEFAULT_STORE marking the default store.
    virtual HRESULT OpenMsgStore(ULONG_PTR ulUIParam, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface,
                                 ULONG ulFlags, LPMDB* lppMDB) = 0;
    virtual HRESULT OpenAddressBook(ULONG_PTR ulUIParam, LPCIID lpInterface, ULONG ulFlags,
                                    LPADRBOOK* lppAdrBook) = 0;
    virtual HRESULT OpenProfileSection(LPMAPIUID lpUID, LPCIID lpInterface, ULONG ulFlags,
                                       LPPROFSECT* lppProfSect) = 0;
    virtual HRESULT GetStatusTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                              ULONG* lpulObjType, LPUNKNOWN* lppUnk) = 0;
    virtual HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
                                    ULONG ulFlags, ULONG* lpulResult) = 0;
    virtual HRESULT Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
                           ULONG* lpulConnection) = 0;
    virtual HRESULT Unadvise(ULONG ulConnection) = 0;
    virtual HRESULT MessageOptions(ULONG_PTR ulUIParam, ULONG ulFlags, LPTSTR lpszAdrType, LPMESSAGE lpMessage) = 0;
    virtual HRESULT QueryDefaultMessageOpt(LPTSTR lpszAdrType, ULONG ulFlags, ULONG* lpcValues,
                                           LPSPropValue* lppOptions) = 0;
    virtual HRESULT EnumAdrTypes(ULONG ulFlags, ULONG* lpcAdrTypes, LPTSTR** lpppszAdrTypes) = 0;
    virtual HRESULT QueryIdentity(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) = 0;
    // Ends the session but does not free the object; the caller still has to Release it.
    virtual HRESULT Logoff(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG ulReserved) = 0;
    virtual HRESULT SetDefaultStore(ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) = 0;
    virtual HRESULT AdminServices(ULONG ulFlags, LPSERVICEADMIN* lppServiceAdmin) = 0;
    virtual HRESULT ShowForm(ULONG_PTR ulUIParam, LPMDB lpMsgStore, LPMAPIFOLDER lpParentFolder, LPCIID lpInterface,
                             ULONG ulMessageToken, LPMESSAGE lpMessageSent, ULONG ulFlags, ULONG ulMessageStatus,
                             ULONG ulMessageFlags, ULONG ulAccess, LPSTR lpszMessageClass) = 0;
    virtual HRESULT PrepareForm(LPCIID lpInterface, LPMESSAGE lpMessage, ULONG* lpulMessageToken) = 0;

protected:
    ~IMAPISession() = default;
};

// Works without a session: MAPIAdminProfiles hands it out, so profiles can be made before anyone
// logs on.
struct IProfAdmin : IUnknown {
    virtual HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) = 0;
    virtual HRESULT GetProfileTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT CreateProfile(LPTSTR lpszProfileName, LPTSTR lpszPassword, ULONG_PTR ulUIParam,
                                  ULONG ulFlags) = 0;
    virtual HRESULT DeleteProfile(LPTSTR lpszProfileName, ULONG ulFlags) = 0;
    virtual HRESULT ChangeProfilePassword(LPTSTR lpszProfileName, LPTSTR lpszOldPassword, LPTSTR lpszNewPassword,
                                          ULONG ulFlags) = 0;
    virtual HRESULT CopyProfile(LPTSTR lpszOldProfileName, LPTSTR lpszOldPassword, LPTSTR lpszNewProfileName,
                                ULONG_PTR ulUIParam, ULONG ulFlags) = 0;
    virtual HRESULT RenameProfile(LPTSTR lpszOldProfileName, LPTSTR lpszOldPassword, LPTSTR lpszNewProfileName,
                                  ULONG_PTR ulUIParam, ULONG ulFlags) = 0;
    virtual HRESULT SetDefaultProfile(LPTSTR lpszProfileName, ULONG ulFlags) = 0;
    virtual HRESULT AdminServices(LPTSTR lpszProfileName, LPTSTR lpszPassword, ULONG_PTR ulUIParam, ULONG ulFlags,
                                  LPSERVICEADMIN* lppServiceAdmin) = 0;

protected:
    ~IProfAdmin() = default;
};

struct IMsgServiceAdmin : IUnknown {
    virtual HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) = 0;
    virtual HRESULT GetMsgServiceTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    // Does not return the new service's id. The caller reads the service table, finds the row by
    // its name, takes PR_SERVICE_UID from it and passes that to ConfigureMsgService.
    virtual HRESULT CreateMsgService(LPTSTR lpszService, LPTSTR lpszDisplayName, ULONG_PTR ulUIParam,
                                     ULONG ulFlags) = 0;
    virtual HRESULT DeleteMsgService(LPMAPIUID lpUID) = 0;
    virtual HRESULT CopyMsgService(LPMAPIUID lpUID, LPTSTR lpszDisplayName, LPCIID lpInterfaceToCopy,
                                   LPCIID lpInterfaceDst, LPVOID lpObjectDst, ULONG_PTR ulUIParam, ULONG ulFlags) = 0;
    virtual HRESULT RenameMsgService(LPMAPIUID lpUID, ULONG ulFlags, LPTSTR lpszDisplayName) = 0;
    virtual HRESULT ConfigureMsgService(LPMAPIUID lpUID, ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cValues,
                                        LPSPropValue lpProps) = 0;
    virtual HRESULT OpenProfileSection(LPMAPIUID lpUID, LPCIID lpInterface, ULONG ulFlags,
                                       LPPROFSECT* lppProfSect) = 0;
    virtual HRESULT MsgServiceTransportOrder(ULONG cUID, LPMAPIUID lpUIDList, ULONG ulFlags) = 0;
    virtual HRESULT AdminProviders(LPMAPIUID lpUID, ULONG ulFlags, LPPROVIDERADMIN* lppProviderAdmin) = 0;
    virtual HRESULT SetPrimaryIdentity(LPMAPIUID lpUID, ULONG ulFlags) = 0;
    virtual HRESULT GetProviderTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;

protected:
    ~IMsgServiceAdmin() = default;
};

struct ISequentialStream : IUnknown {
    // Fewer bytes than asked for is no failure, so a loop has to go by *pcbRead and stop when it
    // is 0.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    // A move by 0 from STREAM_SEEK_CUR changes nothing and reports the current position. dlibMove
    // is signed, so it can also go back from the end.
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
    // Reads from and writes to the current positions and moves both; a stream just written must be
    // set back to its start before it is copied.
    virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                           ULARGE_INTEGER* pcbWritten) = 0;
    // For a stream over a property this completes the property alone; the message or attachment it
    // belongs to still needs its SaveChanges.
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT Clone(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};

// ---------------------------------------------------------------- MAPI32 functions

typedef HRESULT(WINAPI LAUNCHWIZARDENTRY)(HWND hParentWnd, ULONG ulFlags, LPCTSTR* lppszServiceNameToAdd,
                                          ULONG cbBufferMax, LPTSTR lpszNewProfileName);
// Same shape as LaunchWizard below, for code that looks the function up at run time and calls it
// through a pointer.
typedef LAUNCHWIZARDENTRY* LPLAUNCHWIZARDENTRY;

extern "C" {

// Comes before the other MAPI calls, and each successful call is matched by one MAPIUninitialize
// after the last object has been released.
HRESULT WINAPI MAPIInitialize(LPVOID lpMapiInit);
void WINAPI MAPIUninitialize(void);
HRESULT WINAPI MAPILogonEx(ULONG_PTR ulUIParam, LPTSTR lpszProfileName, LPTSTR lpszPassword, ULONG ulFlags,
                           LPMAPISESSION* lppSession);
SCODE WINAPI MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer);
SCODE WINAPI MAPIAllocateMore(ULONG cbSize, LPVOID lpObject, LPVOID* lppBuffer);
ULONG WINAPI MAPIFreeBuffer(LPVOID lpBuffer);
HRESULT WINAPI MAPIAdminProfiles(ULONG ulFlags, LPPROFADMIN* lppProfAdmin);
HRESULT WINAPI LaunchWizard(HWND hParentWnd, ULONG ulFlags, LPCTSTR* lppszServiceNameToAdd, ULONG cbBufferMax,
                            LPTSTR lpszNewProfileName);
// Sets columns, restriction and sort order and then reads the rows, so the table keeps these
// settings afterwards. crowsMax is a limit and not a page size: more rows than that give
// MAPI_E_TABLE_TOO_BIG, and 0 means no limit.
HRESULT WINAPI HrQueryAllRows(LPMAPITABLE lpTable, LPSPropTagArray lpPropTags, LPSRestriction lpRestriction,
                              LPSSortOrderSet lpSortOrderSet, LONG crowsMax, LPSRowSet* lppRows);
// Takes an untyped pointer, so no conversion to a base class happens: the address passed must
// itself be that of an interface.
ULONG WINAPI UlRelease(LPVOID lpUnk);
// The value is an allocation of its own and must be freed with MAPIFreeBuffer, also when only a
// number was read from it.
HRESULT WINAPI HrGetOneProp(LPMAPIPROP lpMapiProp, ULONG ulPropTag, LPSPropValue* lppProp);
// Frees the properties of each row and then the set. MAPIFreeBuffer on the set alone would leave
// the rows' blocks allocated.
void WINAPI FreeProws(LPSRowSet lpRows);
HRESULT WINAPI OpenStreamOnFile(LPALLOCATEBUFFER lpAllocateBuffer, LPFREEBUFFER lpFreeBuffer, ULONG ulFlags,
                                LPTSTR lpszFileName, LPTSTR lpszPrefix, LPSTREAM* lppStream);

}  // extern "C"
