// Text in the ANSI code page to and from UTF-16, through the platform's own
// conversion: a character the code page lacks becomes "?".
#pragma once

#include <string>

namespace platform {

std::u16string ansiToUtf16(const std::string& ansi);
std::string utf16ToAnsi(const std::u16string& text);

// Bytes in the given code page (0 for the ANSI one) to UTF-16; a code page
// the platform cannot convert is taken as the ANSI one.
std::u16string codePageToUtf16(const std::string& bytes, unsigned codePage);

}  // namespace platform
