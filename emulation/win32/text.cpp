// MultiByteToWideChar and WideCharToMultiByte for the workstation's code
// pages: CP_ACP (Windows-1252) and CP_UTF8.
#include <cstring>
#include <string>

#include "emulation/core/call_log.h"
#include "emulation/win32/code_page.h"
#include "emulation/win32/thread_error.h"
#include "mapiemu/win32.h"

namespace {

const UINT kWindows1252 = 1252;

bool isAnsiCodePage(UINT codePage) { return codePage == CP_ACP || codePage == kWindows1252; }

// Returns 0, the failure result of both conversions, so a caller can record the error and leave in
// one statement.
int failed(DWORD error) {
    mapiemu::setThreadError(error);
    return 0;
}

// A size query (capacity 0) gets the length; a buffer too small fails.
template <class Character>
int copyOut(const std::basic_string<Character>& converted, Character* buffer, int capacity) {
    if (capacity == 0) return static_cast<int>(converted.size());
    if (converted.size() > static_cast<size_t>(capacity)) return failed(ERROR_INSUFFICIENT_BUFFER);
    // Capacity and result count characters, but memcpy needs bytes: three UTF-16 units are six
    // bytes. No NUL is added beyond one already in the converted text.
    std::memcpy(buffer, converted.data(), converted.size() * sizeof(Character));
    return static_cast<int>(converted.size());
}

}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    static mapiemu::CallCounter calls("MultiByteToWideChar");
    calls.note();
    // A null output goes only with capacity 0, the size query. Input and output may not start at
    // the same address, as writing would overwrite text still to be read.
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (!lpWideCharStr && cchWideChar != 0) ||
        static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))
        return failed(ERROR_INVALID_PARAMETER);
    // A length of -1 takes the text up to and including its NUL.
    size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    // Plain char may be signed; as unsigned char, bytes from 0x80 up compare and convert as 128 to
    // 255.
    auto bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);

    if (isAnsiCodePage(CodePage)) {
        const DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
        // Precomposed and composite exclude each other. The other known flags are accepted here
        // without changing the result.
        if ((dwFlags & ~known) || ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE)))
            return failed(ERROR_INVALID_FLAGS);
        // One UTF-16 unit per byte, written straight into the caller's buffer.
        if (cchWideChar == 0) return static_cast<int>(length);
        // The length is known before anything is written, so a buffer that is too small stays
        // untouched.
        if (length > static_cast<size_t>(cchWideChar)) return failed(ERROR_INSUFFICIENT_BUFFER);
        auto wide = reinterpret_cast<char16_t*>(lpWideCharStr);
        for (size_t index = 0; index < length; ++index)
            wide[index] = bytes[index] < 0x80 ? bytes[index] : mapiemu::utf16OfWindows1252(bytes[index]);
        return static_cast<int>(length);
    }
    if (CodePage == CP_UTF8) {
        if (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) return failed(ERROR_INVALID_FLAGS);
        bool illFormed = false;
        // Passing the length keeps NULs inside the text. Ill-formed input fails only when
        // MB_ERR_INVALID_CHARS asks for it; otherwise the converter's result is used.
        std::u16string converted = mapiemu::utf16OfUtf8(std::string(lpMultiByteStr, length), &illFormed);
        if (illFormed && (dwFlags & MB_ERR_INVALID_CHARS)) return failed(ERROR_NO_UNICODE_TRANSLATION);
        return copyOut(converted, reinterpret_cast<char16_t*>(lpWideCharStr), cchWideChar);
    }
    return failed(ERROR_INVALID_PARAMETER);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar) {
    static mapiemu::CallCounter calls("WideCharToMultiByte");
    calls.note();
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (!lpMultiByteStr && cbMultiByte != 0) ||
        static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr))
        return failed(ERROR_INVALID_PARAMETER);
    const char16_t* wide = reinterpret_cast<const char16_t*>(lpWideCharStr);
    size_t length = static_cast<size_t>(cchWideChar);
    // The added 1 takes in the final NUL, so it is converted and counted in the result.
    if (cchWideChar == -1) length = std::char_traits<char16_t>::length(wide) + 1;

    if (isAnsiCodePage(CodePage)) {
        const DWORD known = WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_DISCARDNS | WC_SEPCHARS | WC_NO_BEST_FIT_CHARS;
        if (dwFlags & ~known) return failed(ERROR_INVALID_FLAGS);
        // The code page has no best fit here: what it lacks is the default
        // character. One byte per character, written straight into the
        // caller's buffer; a size query counts them.
        char defaultCharacter = lpDefaultChar ? lpDefaultChar[0] : '?';
        bool usedDefault = false;
        size_t written = 0;
        for (size_t index = 0; index < length; ++index) {
            char32_t character = wide[index];
            // A surrogate pair is joined into one character and ++index steps over its second
            // half. D83D DE00 becomes U+1F600 and costs one default character, not two.
            if (character >= 0xD800 && character <= 0xDBFF && index + 1 < length && wide[index + 1] >= 0xDC00 &&
                wide[index + 1] <= 0xDFFF)
                character = 0x10000 + ((character - 0xD800) << 10) + (wide[++index] - 0xDC00);
            unsigned char byte = 0;
            // Half a pair on its own is no character, so it gets the default without asking the
            // code page.
            if ((character >= 0xD800 && character <= 0xDFFF) || !mapiemu::windows1252OfUtf16(character, byte)) {
                byte = static_cast<unsigned char>(defaultCharacter);
                usedDefault = true;
            }
            if (cbMultiByte != 0) {
                // Space is checked one character at a time, so a failing call has already filled
                // the buffer: three characters into two bytes write two and then fail.
                // lpUsedDefaultChar is not set in that case.
                if (written == static_cast<size_t>(cbMultiByte)) return failed(ERROR_INSUFFICIENT_BUFFER);
                lpMultiByteStr[written] = static_cast<char>(byte);
            }
            ++written;
        }
        if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
        return static_cast<int>(written);
    }
    if (CodePage == CP_UTF8) {
        if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) return failed(ERROR_INVALID_FLAGS);
        // UTF-8 can encode every character, so a default has no use; passing either pointer is an
        // error, checked after the flags.
        if (lpDefaultChar || lpUsedDefaultChar) return failed(ERROR_INVALID_PARAMETER);
        bool illFormed = false;
        std::string converted = mapiemu::utf8OfUtf16(std::u16string(wide, length), &illFormed);
        if (illFormed && (dwFlags & WC_ERR_INVALID_CHARS)) return failed(ERROR_NO_UNICODE_TRANSLATION);
        return copyOut(converted, lpMultiByteStr, cbMultiByte);
    }
    return failed(ERROR_INVALID_PARAMETER);
}

}  // extern "C"
