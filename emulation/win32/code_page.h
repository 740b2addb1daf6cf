// The workstation's two code pages, Windows-1252 (its ANSI code page) and
// UTF-8, to and from UTF-16; the ANSI texts of the A functions and of MAPI's
// PT_STRING8 properties to and from the UTF-8 kept on disk (hives,
// mailbox.ini, .eml files); and letter case as the registry, the
// profile-string functions and mail addresses compare names.
#pragma once

#include <string>

namespace mapiemu {

// Windows maps the five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) to the C1 controls of the same value, and back.
char16_t utf16OfWindows1252(unsigned char byte);
// False when Windows-1252 has no byte for the character.
bool windows1252OfUtf16(char32_t character, unsigned char& byte);

// Ill-formed input becomes U+FFFD; *illFormed (when given) tells.
std::u16string utf16OfUtf8(const std::string& utf8, bool* illFormed = nullptr);
std::string utf8OfUtf16(const std::u16string& utf16, bool* illFormed = nullptr);

// The ANSI text the A functions take and give, to and from the UTF-8 kept on
// disk; a character the code page lacks becomes "?".
std::string utf8OfAnsi(const std::string& ansi);
std::string ansiOfUtf8(const std::string& utf8);
// The same for mail, where a text's label may lie: bytes that are not UTF-8
// are taken as Windows-1252 already, so a mislabelled text keeps its letters.
std::string ansiOfLenientUtf8(const std::string& utf8);

// Upper case of a letter of the Latin, Greek and Cyrillic alphabets; other
// characters unchanged. Names compare equal when their upper cases do.
char16_t upperCaseOf(char16_t character);
std::string upperCaseUtf8(const std::string& utf8);
unsigned char upperCaseAnsi(unsigned char byte);
bool equalAnsiIgnoringCase(const std::string& left, const std::string& right);

// Letters A-Z equal a-z; every other byte only itself: mail addresses and
// header names.
bool equalsIgnoringCase(const std::string& a, const std::string& b);
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix);

}  // namespace mapiemu
