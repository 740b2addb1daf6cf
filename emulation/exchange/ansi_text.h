// PT_STRING8 texts of the emulated workstation are in its ANSI code page,
// Windows-1252; what lies on disk (mailbox.ini, .eml files) is UTF-8.
#pragma once

#include <string>

namespace mapiemu {

// A character Windows-1252 lacks becomes "?". Bytes that are not UTF-8 are
// taken as Windows-1252 already, so a mislabelled text keeps its letters.
std::string ansiFromUtf8(const std::string& utf8);

std::string utf8FromAnsi(const std::string& ansi);

// Letters A-Z equal a-z; every other byte only itself.
bool equalsIgnoringCase(const std::string& a, const std::string& b);
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix);

}  // namespace mapiemu
