// The tool's record of the last MAPI result that matters, and its printed
// failure text.
#pragma once

#include "platform/mapi.h"

extern HRESULT lastResult;

// When lastResult failed, prints the label, a blank and the result's MAPI
// text, without a line end, so the caller's verdict follows on the same line.
void reportMapiError(const char* label);

// The tool's one way to report a MAPI step and stop: the result becomes
// lastResult, a failure is printed through reportMapiError, and the answer
// says whether the caller goes on:
//   if (!succeeded(MAPIInitialize(nullptr), "MAPIInitialize")) return false;
[[nodiscard]] bool succeeded(HRESULT result, const char* label);
