// Java's text (modified UTF-8, as JNI hands it over and takes it back) to and
// from the ANSI code page of MAPI's 8-bit texts.
#pragma once

#include <cstddef>
#include <string>

namespace bridge {

// Modified UTF-8 to UTF-16 code units: the two-byte NUL is U+0000, a
// supplementary character arrives as its two surrogates. A malformed byte
// becomes U+FFFD.
std::u16string utf16FromModifiedUtf8(const char* text);

// UTF-16 code units to modified UTF-8, at most maxBytes bytes (without the
// terminating NUL), never ending inside a character or between the two
// halves of a surrogate pair.
std::string modifiedUtf8FromUtf16(const std::u16string& text, size_t maxBytes = std::string::npos);

// A Java string argument as the session's 8-bit text; a character the code
// page lacks becomes "?".
std::string ansiFromModifiedUtf8(const char* text);

// Whether every byte of the NUL-terminated text is below 0x80.
bool isPlainAscii(const char* text);

// A session text as the bytes NewStringUTF and ThrowNew accept.
std::string modifiedUtf8FromAnsi(const std::string& ansi, size_t maxBytes = std::string::npos);

}  // namespace bridge
