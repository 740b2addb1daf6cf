// The tool's record of the last MAPI result that matters, and its printed
// failure text.
#pragma once

#include "platform/mapi.h"

extern HRESULT lastResult;

// When lastResult failed, prints the label, a blank and the result's MAPI
// text, without a line end, so the caller's verdict follows on the same line.
void reportMapiError(const char* label);
