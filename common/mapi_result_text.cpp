/*
 * Turns an HRESULT into readable text in three layers. The lowest looks the value up in a constant
 * table and returns a printf format, the next fills that format with the value, and the last puts
 * a caller's label in front. The formats are string literals and the filled texts are returned as
 * std::string, so no caller has a buffer to free.
 */
#include "common/mapi_result_text.h"

#include <cstdio>

namespace {

// One table row. The format goes to snprintf with a single unsigned argument, so it must hold
// exactly one %X and no other conversion.
struct ResultName {
    ULONG result;
    const char* format;
};

// Searched from the top, so the order does not affect the answer as long as each value appears
// once; a duplicate further down would never be reached.
constexpr ResultName kResultNames[] = {
    {0x80004002, "MAPI_E_INTERFACE_NOT_SUPPORTED(%X)"},
    {0x80004005, "MAPI_E_CALL_FAILED(%X)"},
    {0x80040102, "MAPI_E_NO_SUPPORT(%X)"},
    {0x80040103, "MAPI_E_BAD_CHARWIDTH(%X)"},
    {0x80040105, "MAPI_E_STRING_TOO_LONG(%X)"},
    {0x80040106, "MAPI_E_UNKNOWN_FLAGS(%X)"},
    {0x80040107, "MAPI_E_INVALID_ENTRYID(%X)"},
    {0x80040108, "MAPI_E_INVALID_OBJECT(%X)"},
    {0x80040109, "MAPI_E_OBJECT_CHANGED(%X)"},
    {0x8004010A, "MAPI_E_OBJECT_DELETED(%X)"},
    {0x8004010B, "MAPI_E_BUSY(%X)"},
    {0x8004010D, "MAPI_E_NOT_ENOUGH_DISK(%X)"},
    {0x8004010E, "MAPI_E_NOT_ENOUGH_RESOURCES(%X)"},
    {0x8004010F, "MAPI_E_NOT_FOUND(%X)"},
    {0x80040110, "MAPI_E_VERSION(%X)"},
    {0x80040111, "MAPI_E_LOGON_FAILED(%X)"},
    {0x80040112, "MAPI_E_SESSION_LIMIT(%X)"},
    {0x80040113, "MAPI_E_USER_CANCEL(%X)"},
    {0x80040114, "MAPI_E_UNABLE_TO_ABORT(%X)"},
    {0x80040115, "MAPI_E_NETWORK_ERROR(%X)"},
    {0x80040116, "MAPI_E_DISK_ERROR(%X)"},
    {0x80040117, "MAPI_E_TOO_COMPLEX(%X)"},
    {0x80040118, "MAPI_E_BAD_COLUMN(%X)"},
    {0x80040119, "MAPI_E_EXTENDED_ERROR(%X)"},
    {0x8004011A, "MAPI_E_COMPUTED(%X)"},
    {0x8004011B, "MAPI_E_CORRUPT_DATA(%X)"},
    {0x8004011C, "MAPI_E_UNCONFIGURED(%X)"},
    {0x8004011D, "MAPI_E_FAILONEPROVIDER(%X)"},
    {0x8004011E, "MAPI_E_UNKNOWN_CPID(%X)"},
    {0x8004011F, "MAPI_E_UNKNOWN_LCID(%X)"},
    {0x80040120, "MAPI_E_PASSWORD_CHANGE_REQUIRED(%X)"},
    {0x80040121, "MAPI_E_PASSWORD_EXPIRED(%X)"},
    {0x80040122, "MAPI_E_INVALID_WORKSTATION_ACCOUNT(%X)"},
    {0x80040123, "MAPI_E_INVALID_ACCESS_TIME(%X)"},
    {0x80040124, "MAPI_E_ACCOUNT_DISABLED(%X)"},
    {0x80040200, "MAPI_E_END_OF_SESSION(%X)"},
    {0x80040201, "MAPI_E_UNKNOWN_ENTRYID(%X)"},
    {0x80040202, "MAPI_E_MISSING_REQUIRED_COLUMN(%X)"},
    {0x80040301, "MAPI_E_BAD_VALUE(%X)"},
    {0x80040302, "MAPI_E_INVALID_TYPE(%X)"},
    {0x80040303, "MAPI_E_TYPE_NO_SUPPORT(%X)"},
    {0x80040304, "MAPI_E_UNEXPECTED_TYPE(%X)"},
    {0x80040305, "MAPI_E_TOO_BIG(%X)"},
    {0x80040306, "MAPI_E_DECLINE_COPY(%X)"},
    {0x80040307, "MAPI_E_UNEXPECTED_ID(%X)"},
    {0x80040400, "MAPI_E_UNABLE_TO_COMPLETE(%X)"},
    {0x80040401, "MAPI_E_TIMEOUT(%X)"},
    {0x80040402, "MAPI_E_TABLE_EMPTY(%X)"},
    {0x80040403, "MAPI_E_TABLE_TOO_BIG(%X)"},
    {0x80040405, "MAPI_E_INVALID_BOOKMARK(%X)"},
    {0x80040500, "MAPI_E_WAIT(%X)"},
    {0x80040501, "MAPI_E_CANCEL(%X)"},
    {0x80040502, "MAPI_E_NOT_ME(%X)"},
    {0x80040600, "MAPI_E_CORRUPT_STORE(%X)"},
    {0x80040601, "MAPI_E_NOT_IN_QUEUE(%X)"},
    {0x80040602, "MAPI_E_NO_SUPPRESS(%X)"},
    {0x80040604, "MAPI_E_COLLISION(%X)"},
    {0x80040605, "MAPI_E_NOT_INITIALIZED(%X)"},
    {0x80040606, "MAPI_E_NON_STANDARD(%X)"},
    {0x80040607, "MAPI_E_NO_RECIPIENTS(%X)"},
    {0x80040608, "MAPI_E_SUBMITTED(%X)"},
    {0x80040609, "MAPI_E_HAS_FOLDERS(%X)"},
    {0x8004060A, "MAPI_E_HAS_MESSAGES(%X)"},
    {0x8004060B, "MAPI_E_FOLDER_CYCLE(%X)"},
    {0x80040700, "MAPI_E_AMBIGUOUS_RECIP(%X)"},
    {0x80070005, "MAPI_E_NO_ACCESS(%X)"},
    {0x8007000E, "MAPI_E_NOT_ENOUGH_MEMORY(%X)"},
    {0x80070057, "MAPI_E_INVALID_PARAMETER(%X)"},
};

// Also what a success code gets, since the table lists failures only: S_OK gives "Please see MSDN
// Documentation for MAPI error (0)". It needs its %X like the table's formats.
constexpr const char* kUnnamedResult = "Please see MSDN Documentation for MAPI error (%X)";

}  // namespace

const char* mapiResultFormat(HRESULT result) {
    // HRESULT is signed and failures are negative, so the value is cast to the table's unsigned
    // type before comparing.
    for (const ResultName& name : kResultNames)
        if (name.result == static_cast<ULONG>(result)) return name.format;
    return kUnnamedResult;
}

std::string mapiResultText(HRESULT result) {
    char text[256];
    // The cast gives %X the unsigned int it expects: 0x8004010F becomes
    // "MAPI_E_NOT_FOUND(8004010F)".
    std::snprintf(text, sizeof text, mapiResultFormat(result), static_cast<unsigned int>(result));
    return text;
}

std::string mapiFailureText(const char* label, HRESULT result) {
    // The result text comes in its own 256-byte buffer; the whole is cut to
    // fit another.
    std::string resultText = mapiResultText(result);
    char failureText[256];
    // snprintf keeps at most 255 characters and the terminator, and cuts from the end, so a long
    // label costs the hexadecimal value first. A label of 240 characters plus the blank leaves 14
    // for the result: "MAPI_E_NOT_FOU".
    std::snprintf(failureText, sizeof failureText, "%s %s", label, resultText.c_str());
    return failureText;
}
