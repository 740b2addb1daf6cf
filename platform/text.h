// Text in the ANSI code page to and from UTF-16, through the platform's own
// conversion: a character the code page lacks becomes "?".
#pragma once

#include <string>

namespace platform {

std::u16string ansiToUtf16(const std::string& ansi);
std::string utf16ToAnsi(const std::u16string& text);

}  // namespace platform
