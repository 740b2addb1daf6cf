// An HRESULT as its MAPI name and value, shared by the library and the tool.
#pragma once

#include <string>

#include "platform/mapi.h"

// The format for the result: "MAPI_E_NOT_FOUND(%X)", or the MSDN pointer for
// results MAPI has no name for.
const char* mapiResultFormat(HRESULT result);

// The format filled with the result in upper-case hexadecimal, as it fits a
// 256-byte buffer.
std::string mapiResultText(HRESULT result);

// "label result-text", as a failed call is shown to the user: the label, a
// blank and mapiResultText(result), cut to fit a 256-byte buffer.
std::string mapiFailureText(const char* label, HRESULT result);
