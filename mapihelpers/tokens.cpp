/*
 * Splits a text in two passes: countTokens sizes the pointer array, then HrStrTokAll cuts a copy
 * in place. Both must agree on what a token is, since the second stores pointers without checking
 * the bound.
 */
#include "mapihelpers/tokens.h"

#include <cstring>

namespace {

// The NUL test matters because strchr also finds the terminator, which would send the scanning
// loops past the end.
bool isDelimiter(char c, LPCSTR delimiters) { return c != '\0' && delimiters && std::strchr(delimiters, c); }

ULONG countTokens(LPCSTR text, LPCSTR delimiters) {
    ULONG count = 0;
    const char* cursor = text;
    while (*cursor) {
        while (isDelimiter(*cursor, delimiters)) ++cursor;
        if (!*cursor) break;
        ++count;
        while (*cursor && !isDelimiter(*cursor, delimiters)) ++cursor;
    }
    return count;
}

}  // namespace

HRESULT HrStrTokAll(LPCSTR text, LPCSTR delimiters, ULONG* count, LPSTR** tokens) {
    if (!count || !tokens) return E_INVALIDARG;
    *count = 0;
    *tokens = nullptr;
    if (!text || !*text) return S_OK;

    ULONG tokenCount = countTokens(text, delimiters);
    size_t textSize = std::strlen(text) + 1;
    size_t pointersSize = (static_cast<size_t>(tokenCount) + 1) * sizeof(LPSTR);
    if (textSize + pointersSize > 0xFFFFFFFFu) return E_OUTOFMEMORY;

    LPVOID buffer = nullptr;
    if (FAILED(MAPIAllocateBuffer(static_cast<ULONG>(pointersSize + textSize), &buffer))) return E_OUTOFMEMORY;
    LPSTR* pointers = static_cast<LPSTR*>(buffer);
    char* copy = static_cast<char*>(buffer) + pointersSize;
    std::memcpy(copy, text, textSize);

    ULONG stored = 0;
    char* cursor = copy;
    while (*cursor) {
        // The NUL written here ends the token before it: "a;;b" split at ";" leaves pointers to
        // offsets 0 and 3.
        if (isDelimiter(*cursor, delimiters)) {
            *cursor++ = '\0';
            continue;
        }
        pointers[stored++] = cursor;
        while (*cursor && !isDelimiter(*cursor, delimiters)) ++cursor;
    }
    // A text of delimiters only gives count 0 but still a buffer, holding just this null, for the
    // caller to free.
    pointers[stored] = nullptr;

    *count = stored;
    *tokens = pointers;
    return S_OK;
}
