// One value of a hive file as a line of a registry export, read and written:
//
//   @="default value"
//   "Name"="text"
//   "Count"=dword:0000002a
//   "Blob"=hex:01,02,ff
//   "Path"=hex(2):25,00,54,00,00,00      (REG_EXPAND_SZ, UTF-16LE as exported)
//   "List"=hex(7):61,00,00,00,00,00      (REG_MULTI_SZ)
//   "Gone"=-                             (no such value)
//
// Reading tolerates hand edits: blanks around the parts, any letter case in
// "dword:" and "hex:", hex data continued over lines ending in '\'. Quoted
// text is UTF-8; a byte that is not reads as its Windows-1252 character, so
// a hive edited in a Latin-1 editor means what its author typed.
#pragma once

#include <string>

#include "emulation/win32/registry_tree.h"

namespace mapiemu {

enum class ValueLineKind { Value, Deletion, Unreadable };

// line is one logical line without its line end (continued hex lines
// already joined, without their backslashes).
ValueLineKind readValueLine(const std::string& line, RegistryValueEntry& value);

// Whether a line that ends in '\' opens a hex value that goes on below.
bool opensContinuedHex(const std::string& line);
// Whether a line is one more piece of a continued hex value: hex digits,
// commas and blanks, perhaps ending in '\' itself.
bool continuesHex(const std::string& line);

// The value as one line, without a line end; long hex data is continued
// over lines that end in '\' and the given line end, as regedit writes it.
std::string valueLineOf(const RegistryValueEntry& value, const char* lineEnd);

// Text as the hive holds it: UTF-8, any other byte as its Windows-1252 character.
std::u16string utf16OfHiveText(const std::string& text);

}  // namespace mapiemu
