// The fault plan: "<root>/faults", one line per planned failure:
//   CALL HRESULT [NTH]
// CALL names the function or method ("MAPILogonEx", "IMessage::SubmitMessage",
// "IAddrBook::ResolveName" ...), HRESULT is hexadecimal (0x8004010F or
// 8004010F), NTH (1-based) limits it to that occurrence of the call in this
// process; without NTH every call fails. Lines starting with '#' are comments.
// The file is read again whenever it changes, and occurrences count from
// that moment. A planned warning (a positive HRESULT) lets the call do its
// work and answer the warning in place of S_OK.
#pragma once

#include <string>

#include "mapiemu/mapi.h"

namespace mapiemu {

// S_OK, or the HRESULT the plan wants this call to return now. Every emulated
// entry point asks this first, with its documented name.
HRESULT plannedFault(const char* call);

// A plan's HRESULT: 8 hexadecimal digits at most, with or without "0x".
bool parseFaultResult(const std::string& text, HRESULT& result);

}  // namespace mapiemu
