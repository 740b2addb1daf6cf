/*
 * Turns the bytes of a registry export into a tree of keys and writes such a tree back as text.
 * Reading goes through UTF-8 and single lines: a section header picks the key for the lines after
 * it, and a value line becomes a type with raw data bytes or stays as kept text. Writing walks the
 * tree parent first and picks for a value the plainest notation that can carry its bytes. The two
 * halves mirror each other, so a change to quoting, hex data or the mark on one side needs its
 * match on the other.
 */
#include "emulation/win32/registry_export.h"

#include <cstdio>

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

const char* const kHeader = "Windows Registry Editor Version 5.00";
const char* const kOlderHeader = "REGEDIT4";
const char* const kDenyWriteMark = "; mapiemu: deny-write";
const char* const kLineEnd = "\r\n";
// Counts a data line up to its last comma; the backslash that continues it comes on top, so a
// broken line can be 79 long.
const size_t kHexLineWidth = 78;

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && equalAnsiIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// A real regedit export is UTF-16LE with a byte order mark; ours is UTF-8.
std::string utf8TextOf(const std::string& fileBytes) {
    // The casts matter where char is signed: 0xFF would then be read as -1 and never match.
    if (fileBytes.size() >= 2 && static_cast<unsigned char>(fileBytes[0]) == 0xFF &&
        static_cast<unsigned char>(fileBytes[1]) == 0xFE) {
        std::u16string utf16;
        // Starts behind the mark and joins two bytes, low one first; an odd last byte has no
        // partner and is left out.
        for (size_t index = 2; index + 1 < fileBytes.size(); index += 2)
            utf16 += static_cast<char16_t>(static_cast<unsigned char>(fileBytes[index]) |
                                           (static_cast<unsigned char>(fileBytes[index + 1]) << 8));
        return utf8OfUtf16(utf16);
    }
    if (fileBytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return fileBytes.substr(3);
    return fileBytes;
}

// A line break ends a line and does not start another: "a\r\n" gives one line, "a\n\nb" gives
// three. One CR before the break goes with it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<BYTE> bytesOfUtf16(const std::u16string& text) {
    std::vector<BYTE> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    return bytes;
}

std::u16string utf16OfBytes(const std::vector<BYTE>& bytes) {
    std::u16string text;
    for (size_t index = 0; index + 1 < bytes.size(); index += 2)
        text += static_cast<char16_t>(bytes[index] | (bytes[index + 1] << 8));
    return text;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes bare digits only, no sign, blank or "0x", and at least one of them. With maxDigits at 8 or
// less the number fits a DWORD without overflow. After a failure, number may hold the digits read
// so far.
bool readHexNumber(const std::string& text, size_t maxDigits, DWORD& number) {
    if (text.empty() || text.size() > maxDigits) return false;
    number = 0;
    for (char c : text) {
        int digit = hexDigitValue(c);
        if (digit < 0) return false;
        number = number * 16 + static_cast<DWORD>(digit);
    }
    return true;
}

// "01,02,ff" (a trailing comma and blanks allowed); empty text is no bytes.
bool readHexBytes(const std::string& text, std::vector<BYTE>& bytes) {
    bytes.clear();
    std::string rest = trimmed(text);
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find(',', start);
        if (end == std::string::npos) end = rest.size();
        std::string token = trimmed(rest.substr(start, end - start));
        DWORD byte = 0;
        if (token.empty() && end == rest.size()) break;
        // Nothing between two commas is no number, so "01,,02" fails as a whole.
        if (!readHexNumber(token, 2, byte)) return false;
        bytes.push_back(static_cast<BYTE>(byte));
        // After the final comma of "01," start is 3, the text's size, so the loop ends and no
        // empty byte is added.
        start = end + 1;
    }
    return true;
}

// A quoted text at text[position] == '"' with the export's two escapes (a
// backslash before a backslash or a quote); position ends after the quote.
bool readQuoted(const std::string& text, size_t& position, std::string& result) {
    result.clear();
    for (size_t index = position + 1; index < text.size(); ++index) {
        char c = text[index];
        if (c == '"') {
            position = index + 1;
            return true;
        }
        // A backslash before any other character stands for itself, so a hand-written "C:\temp"
        // keeps it, while "C:\\temp" gives the same text by way of the escape.
        if (c == '\\' && index + 1 < text.size() && (text[index + 1] == '\\' || text[index + 1] == '"')) c = text[++index];
        result += c;
    }
    return false;
}

enum class ValueLine { Value, Deletion, Unreadable };

// Expects a line without blanks at its start. The name may already be set in value when the result
// is Unreadable, so value counts only with the result Value.
ValueLine readValueLine(const std::string& line, RegistryValueEntry& value) {
    size_t position = 0;
    if (line[0] == '@') {
        value.name.clear();
        position = 1;
    } else if (line[0] != '"' || !readQuoted(line, position, value.name)) {
        return ValueLine::Unreadable;
    }
    std::string rest = trimmed(line.substr(position));
    if (rest.empty() || rest[0] != '=') return ValueLine::Unreadable;
    std::string data = trimmed(rest.substr(1));

    // Only the bare sign deletes; with quotes around it, it is a text of one character.
    if (data == "-") return ValueLine::Deletion;
    if (!data.empty() && data[0] == '"') {
        size_t end = 0;
        std::string text;
        // Text behind the closing quote, even a comment, makes the line unreadable, so it is kept
        // whole and not cut short.
        if (!readQuoted(data, end, text) || !trimmed(data.substr(end)).empty()) return ValueLine::Unreadable;
        value.type = REG_SZ;
        // The stored data includes the final NUL: "ab" becomes the six bytes 61 00 62 00 00 00,
        // and an empty text two zero bytes.
        value.data = bytesOfUtf16(utf16OfUtf8(text) + u'\0');
        return ValueLine::Value;
    }
    if (startsWithIgnoringCase(data, "dword:")) {
        DWORD number = 0;
        // Fewer than eight digits will do: "dword:2a" is 42 and is stored as 2a 00 00 00.
        if (!readHexNumber(data.substr(6), 8, number)) return ValueLine::Unreadable;
        value.type = REG_DWORD;
        value.data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                      static_cast<BYTE>(number >> 24)};
        return ValueLine::Value;
    }
    if (startsWithIgnoringCase(data, "hex:")) {
        value.type = REG_BINARY;
        return readHexBytes(data.substr(4), value.data) ? ValueLine::Value : ValueLine::Unreadable;
    }
    if (startsWithIgnoringCase(data, "hex(")) {
        size_t close = data.find(')');
        // The bounds test comes first, so a line that ends at the bracket is not read past its
        // end.
        if (close == std::string::npos || close + 1 >= data.size() || data[close + 1] != ':') return ValueLine::Unreadable;
        // For "hex(2):25,00" close is 5: one digit from position 4 is the type, and the bytes
        // start at position 7.
        if (!readHexNumber(data.substr(4, close - 4), 8, value.type)) return ValueLine::Unreadable;
        return readHexBytes(data.substr(close + 2), value.data) ? ValueLine::Value : ValueLine::Unreadable;
    }
    return ValueLine::Unreadable;
}

// The short names count only on reading; formatRegistryExport writes the name it is given.
bool isOurHive(const std::string& name, const std::string& hiveName) {
    if (equalAnsiIgnoringCase(name, hiveName)) return true;
    if (hiveName == "HKEY_LOCAL_MACHINE") return equalAnsiIgnoringCase(name, "HKLM");
    if (hiveName == "HKEY_CURRENT_USER") return equalAnsiIgnoringCase(name, "HKCU");
    return false;
}

std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') result += '\\';
        result += c;
    }
    return result + "\"";
}

// The text of a REG_SZ value that a quoted string can carry: one final NUL,
// no other, no line break, well-formed UTF-16.
bool plainTextOf(const RegistryValueEntry& value, std::string& text) {
    // At least one whole UTF-16 unit is needed here, or units.back() below would look into an
    // empty string.
    if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2 != 0) return false;
    std::u16string units = utf16OfBytes(value.data);
    if (units.back() != u'\0') return false;
    units.pop_back();
    // The file is read line by line, so a break inside quotes would tear the value in two, and an
    // inner NUL has no escape. Such texts go out as hex.
    if (units.find_first_of(u"\r\n", 0, 2) != std::u16string::npos || units.find(u'\0') != std::u16string::npos)
        return false;
    bool illFormed = false;
    text = utf8OfUtf16(units, &illFormed);
    return !illFormed;
}

// column is how much of the current line is already used. After the 11 characters of "Blob"=hex:
// 22 bytes fit, as 11 + 22 * 3 = 77; each full line after that starts at column 2 and holds 25.
void appendHexBytes(std::string& out, size_t column, const std::vector<BYTE>& bytes) {
    for (size_t index = 0; index < bytes.size(); ++index) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x%s", bytes[index], index + 1 < bytes.size() ? "," : "");
        size_t length = index + 1 < bytes.size() ? 3 : 2;
        // The first byte stays beside its prefix however long the name is, so no line breaks
        // before any data.
        if (column + length > kHexLineWidth && index > 0) {
            out += "\\";
            out += kLineEnd;
            out += "  ";
            column = 2;
        }
        out += piece;
        column += length;
    }
}

std::string valueLine(const RegistryValueEntry& value) {
    std::string line = value.name.empty() ? "@=" : quoted(value.name) + "=";
    std::string text;
    // Order matters: a REG_SZ that quotes cannot carry falls through to the typed hex form, and so
    // does a REG_DWORD that is not four bytes long. Odd data thus keeps both its type and its
    // bytes.
    if (plainTextOf(value, text)) return line + quoted(text);
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char number[16];
        // The top byte is made unsigned before the shift, since 0x80 or more moved up 24 bits does
        // not fit a signed int.
        std::snprintf(number, sizeof number, "dword:%08x",
                      static_cast<unsigned>(value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                            (static_cast<unsigned>(value.data[3]) << 24)));
        return line + number;
    }
    if (value.type == REG_BINARY) {
        line += "hex:";
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        line += prefix;
    }
    appendHexBytes(line, line.size(), value.data);
    return line;
}

// Kept lines go before the values, so a comment that stood between two values moves above them.
void appendKeySection(std::string& out, const RegistryKeyNode& key, const std::string& fullName) {
    out += "[" + fullName + "]" + kLineEnd;
    if (key.isWriteDenied()) out += std::string(kDenyWriteMark) + kLineEnd;
    for (const std::string& line : key.keptLines()) out += line + kLineEnd;
    for (const RegistryValueEntry& value : key.values()) out += valueLine(value) + kLineEnd;
    out += kLineEnd;
}

// A key without values still gets its section, as that header is all that records it. The key
// passed in is not written itself, only what lies below it.
void appendSubtree(std::string& out, const RegistryKeyNode& key, const std::string& fullName) {
    for (const RegistryKeyNode* subkey : key.subkeys()) {
        std::string subkeyName = fullName + "\\" + subkey->name();
        appendKeySection(out, *subkey, subkeyName);
        appendSubtree(out, *subkey, subkeyName);
    }
}

}  // namespace

RegistryKeyNode parseRegistryExport(const std::string& fileBytes, const std::string& hiveName) {
    RegistryKeyNode hiveRoot;
    std::vector<std::string> lines = linesOf(utf8TextOf(fileBytes));
    size_t index = 0;
    if (index < lines.size() && (trimmed(lines[index]) == kHeader || trimmed(lines[index]) == kOlderHeader)) ++index;

    // Lines outside any key of this hive stay with the hive's root.
    RegistryKeyNode* key = nullptr;
    // keeper is never null, while key is null outside this hive; inside a key both point to the
    // same node.
    RegistryKeyNode* keeper = &hiveRoot;
    for (; index < lines.size(); ++index) {
        std::string line = trimmed(lines[index]);
        if (line.empty()) continue;
        if (line[0] == '[') {
            key = nullptr;
            keeper = &hiveRoot;
            // Searching from the end lets a key name contain ']'. Without any bracket the name
            // stays empty and the line is kept as text.
            size_t close = line.rfind(']');
            std::string fullName = close == std::string::npos ? std::string() : line.substr(1, close - 1);
            size_t separator = fullName.find('\\');
            // A name without a backslash is the hive itself: separator is then npos and substr
            // takes it whole. A header such as "[-HKLM\A]" does not match, because the minus
            // belongs to the name.
            if (!fullName.empty() && isOurHive(fullName.substr(0, separator), hiveName)) {
                key = &hiveRoot;
                if (separator != std::string::npos)
                    for (const std::string& name : keyPathNames(fullName.substr(separator + 1))) key = &key->addSubkey(name);
                keeper = key;
                continue;
            }
            // key stays null from here, so the lines of the foreign section follow their header
            // into the root's kept lines in the same order.
            hiveRoot.keptLines().push_back(lines[index]);
            continue;
        }
        if (line[0] == ';') {
            if (key && equalAnsiIgnoringCase(line, kDenyWriteMark))
                key->setWriteDenied(true);
            else
                keeper->keptLines().push_back(lines[index]);
            continue;
        }
        // A hex value may go on over several lines, each but the last ending in '\'.
        while (line.back() == '\\' && index + 1 < lines.size()) {
            line.pop_back();
            // Trimming drops the indent: "hex:01,\" and "  02" join to "hex:01,02".
            line += trimmed(lines[++index]);
        }
        RegistryValueEntry value;
        // Outside this hive a value line is not even tried, or values of another hive would land
        // in this tree.
        ValueLine kind = key ? readValueLine(line, value) : ValueLine::Unreadable;
        if (kind == ValueLine::Value)
            key->setValue(std::move(value));
        else if (kind == ValueLine::Unreadable)
            keeper->keptLines().push_back(line);
    }
    return hiveRoot;
}

std::string formatRegistryExport(const RegistryKeyNode& hiveRoot, const std::string& hiveName) {
    std::string out = std::string(kHeader) + kLineEnd + kLineEnd;
    // The root's kept lines come last in its section: they may hold the
    // sections of other hives, which end the root's own.
    if (hiveRoot.isWriteDenied() || !hiveRoot.values().empty()) {
        // The root gets a header only when it has a mark or values of its own; kept lines alone
        // are written without one.
        out += "[" + hiveName + "]" + kLineEnd;
        if (hiveRoot.isWriteDenied()) out += std::string(kDenyWriteMark) + kLineEnd;
        for (const RegistryValueEntry& value : hiveRoot.values()) out += valueLine(value) + kLineEnd;
    }
    for (const std::string& line : hiveRoot.keptLines()) out += line + kLineEnd;
    if (hiveRoot.isWriteDenied() || !hiveRoot.values().empty() || !hiveRoot.keptLines().empty()) out += kLineEnd;
    // Starts from the full hive name, so keys read under "HKLM" are written in the long form.
    appendSubtree(out, hiveRoot, hiveName);
    return out;
}

}  // namespace mapiemu
