// Splitting a text at any of a set of delimiter characters.
#pragma once

#include "platform/mapi.h"

// The tokens of text, in order, as one MAPI buffer: count + 1 text pointers
// (the last null) followed by a private copy of the text that the tokens are
// NUL-terminated pieces of. One MAPIFreeBuffer on *tokens frees it all. Runs of
// delimiters separate like one; a null or empty delimiter set makes a
// non-empty text one token. An empty text gives count 0 and no buffer.
// S_OK, E_INVALIDARG (a null out-argument) or E_OUTOFMEMORY.
[[nodiscard]] HRESULT HrStrTokAll(LPCSTR text, LPCSTR delimiters, ULONG* count, LPSTR** tokens);
