/*
 * Translates between registry values and the text lines of an export. Reading trims the line,
 * takes the name, then picks the form of the data by its first characters; writing prefers quoted
 * text or dword and falls back to hex bytes. Text passes through UTF-16 on the way in, so bytes
 * that are not UTF-8 are settled before a value is stored. The two continuation tests look at one
 * physical line each and keep no state, so joining the pieces is up to the caller, before
 * readValueLine.
 */
#include "emulation/win32/registry_value_lines.h"

#include <cstdio>

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

const size_t kHexLineWidth = 78;

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Low byte first whatever the host's byte order: U+20AC becomes AC 20.
std::vector<BYTE> bytesOfUtf16(const std::u16string& text) {
    std::vector<BYTE> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    return bytes;
}

std::u16string utf16OfBytes(const std::vector<BYTE>& bytes) {
    std::u16string text;
    // The bound index + 1 leaves out an odd last byte instead of reading past the end.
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

bool readHexNumber(const std::string& text, size_t maxDigits, DWORD& number) {
    // The digit limit also prevents overflow: callers allow at most 8 digits, which just fill a
    // DWORD. After a bad digit, number holds what was read so far.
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
        // An empty piece between commas fails here, so "01,,02" is unreadable. The final comma of
        // "01,02," only moves start to the end of the text, which ends the loop.
        if (!readHexNumber(token, 2, byte)) return false;
        bytes.push_back(static_cast<BYTE>(byte));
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
        // Taking the escaped character at once keeps an escaped quote from ending the text. A
        // backslash before anything else stays as it is, so a hand-typed C:\temp reads unchanged.
        if (c == '\\' && index + 1 < text.size() && (text[index + 1] == '\\' || text[index + 1] == '"')) c = text[++index];
        result += c;
    }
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
    // What is refused here is written as hex by valueLineOf. A REG_SZ without its final NUL thus
    // keeps its exact bytes, where a quoted string would gain a NUL on reading.
    if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2 != 0) return false;
    std::u16string units = utf16OfBytes(value.data);
    if (units.back() != u'\0') return false;
    units.pop_back();
    // A line break would cut the value's line in two, and an inner NUL has no escape in quoted
    // text.
    if (units.find_first_of(u"\r\n", 0, 2) != std::u16string::npos || units.find(u'\0') != std::u16string::npos)
        return false;
    bool illFormed = false;
    text = utf8OfUtf16(units, &illFormed);
    return !illFormed;
}

void appendHexBytes(std::string& out, size_t column, const std::vector<BYTE>& bytes, const char* lineEnd) {
    for (size_t index = 0; index < bytes.size(); ++index) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x%s", bytes[index], index + 1 < bytes.size() ? "," : "");
        size_t length = index + 1 < bytes.size() ? 3 : 2;
        // A piece takes three columns with its comma, two for the last byte. Text may fill 78
        // columns and the backslash then makes 79. The first byte stays behind the prefix however
        // long the name is, and each new line starts at column 2 after its indent.
        if (column + length > kHexLineWidth && index > 0) {
            out += "\\";
            out += lineEnd;
            out += "  ";
            column = 2;
        }
        out += piece;
        column += length;
    }
}

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[index], or 0.
size_t utf8SequenceLength(const std::string& text, size_t index) {
    unsigned char lead = static_cast<unsigned char>(text[index]);
    // 0xC0 and 0xC1 could only begin overlong forms and leads from 0xF5 would exceed U+10FFFF, so
    // these count as no sequence, as does a continuation byte without a lead.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                    : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || index + length > text.size()) return 0;
    for (size_t next = 1; next < length; ++next)
        if (!isContinuationByte(static_cast<unsigned char>(text[index + next]))) return 0;
    unsigned char second = length > 1 ? static_cast<unsigned char>(text[index + 1]) : 0;
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

std::string utf8OfHiveText(const std::string& text) { return utf8OfUtf16(utf16OfHiveText(text)); }

}  // namespace

std::u16string utf16OfHiveText(const std::string& text) {
    std::u16string units;
    units.reserve(text.size());
    size_t index = 0;
    while (index < text.size()) {
        size_t length = utf8SequenceLength(text, index);
        if (length == 0) {
            // Only this byte is read as Windows-1252 and decoding resumes at the next one, so a
            // broken sequence swallows nothing after it. The byte E9 before a plain letter becomes
            // U+00E9.
            units += utf16OfWindows1252(static_cast<unsigned char>(text[index++]));
            continue;
        }
        if (length == 1) {
            units += static_cast<char16_t>(text[index++]);
            continue;
        }
        // The mask keeps the lead byte's own bits, 0x0F for length 3. E2 82 AC gives 2, then 0x82,
        // then 0x20AC.
        char32_t code = static_cast<unsigned char>(text[index]) & (0x7F >> length);
        for (size_t next = 1; next < length; ++next)
            code = (code << 6) | (static_cast<unsigned char>(text[index + next]) & 0x3F);
        index += length;
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else {
            // Characters above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper
            // bits 0x3D give D83D and lower bits 0x200 give DE00.
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
    return units;
}

// The name is stored before the data is looked at, so a Deletion tells the caller which value is
// meant while type and data stay untouched. After Unreadable the value may be partly filled and
// must not be used. '@' gives the empty name.
ValueLineKind readValueLine(const std::string& untrimmed, RegistryValueEntry& value) {
    std::string line = trimmed(untrimmed);
    if (line.empty()) return ValueLineKind::Unreadable;
    size_t position = 0;
    std::string name;
    if (line[0] == '@') {
        position = 1;
    } else if (line[0] != '"' || !readQuoted(line, position, name)) {
        return ValueLineKind::Unreadable;
    }
    value.name = utf8OfHiveText(name);
    std::string rest = trimmed(line.substr(position));
    if (rest.empty() || rest[0] != '=') return ValueLineKind::Unreadable;
    std::string data = trimmed(rest.substr(1));

    if (data == "-") return ValueLineKind::Deletion;
    if (!data.empty() && data[0] == '"') {
        size_t end = 0;
        std::string text;
        // Only blanks may follow the closing quote; any other text makes the whole line
        // unreadable.
        if (!readQuoted(data, end, text) || !trimmed(data.substr(end)).empty()) return ValueLineKind::Unreadable;
        value.type = REG_SZ;
        // Puts back the final NUL that plainTextOf takes off when writing.
        value.data = bytesOfUtf16(utf16OfHiveText(text) + u'\0');
        return ValueLineKind::Value;
    }
    if (startsWithIgnoringCase(data, "dword:")) {
        DWORD number = 0;
        if (!readHexNumber(data.substr(6), 8, number)) return ValueLineKind::Unreadable;
        value.type = REG_DWORD;
        // Stored low byte first: dword:0000002a becomes 2a 00 00 00.
        value.data = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                      static_cast<BYTE>(number >> 24)};
        return ValueLineKind::Value;
    }
    if (startsWithIgnoringCase(data, "hex:")) {
        value.type = REG_BINARY;
        return readHexBytes(data.substr(4), value.data) ? ValueLineKind::Value : ValueLineKind::Unreadable;
    }
    if (startsWithIgnoringCase(data, "hex(")) {
        size_t close = data.find(')');
        if (close == std::string::npos || close + 1 >= data.size() || data[close + 1] != ':')
            return ValueLineKind::Unreadable;
        // The type in parentheses is hexadecimal, so hex(b) is type 11. No type is refused and the
        // byte count is not checked against it, which lets a REG_DWORD of unusual length be read
        // back.
        if (!readHexNumber(data.substr(4, close - 4), 8, value.type)) return ValueLineKind::Unreadable;
        return readHexBytes(data.substr(close + 2), value.data) ? ValueLineKind::Value : ValueLineKind::Unreadable;
    }
    return ValueLineKind::Unreadable;
}

bool opensContinuedHex(const std::string& untrimmed) {
    std::string line = trimmed(untrimmed);
    if (line.empty() || line.back() != '\\' || (line[0] != '@' && line[0] != '"')) return false;
    size_t position = 0;
    std::string name;
    // Skipping the quoted name first keeps an equals sign or "hex" inside it from being taken for
    // the data.
    if (line[0] == '"' && !readQuoted(line, position, name)) return false;
    if (line[0] == '@') position = 1;
    std::string rest = trimmed(line.substr(position));
    // The bare prefix "hex" covers both "hex:" and "hex(2):", while quoted data that ends in a
    // backslash does not match.
    return !rest.empty() && rest[0] == '=' && startsWithIgnoringCase(trimmed(rest.substr(1)), "hex");
}

bool continuesHex(const std::string& untrimmed) {
    std::string line = trimmed(untrimmed);
    if (line.empty()) return false;
    // A line holding nothing but the backslash still counts as a piece. A value line does not,
    // because its opening quote or '@' fails the character test below.
    if (line.back() == '\\') line.pop_back();
    for (char c : line)
        if (hexDigitValue(c) < 0 && c != ',' && c != ' ' && c != '\t') return false;
    return true;
}

std::string valueLineOf(const RegistryValueEntry& value, const char* lineEnd) {
    std::string line = value.name.empty() ? "@=" : quoted(value.name) + "=";
    std::string text;
    // The order matters: quoted text and dword are tried first, and data that fits neither goes
    // out as hex with its type, so no type or length is left without a form.
    if (plainTextOf(value, text)) return line + quoted(text);
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char number[16];
        // The top byte is made unsigned before the shift, since 0x80 or more shifted by 24 would
        // overflow a signed int.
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
    appendHexBytes(line, line.size(), value.data, lineEnd);
    return line;
}

}  // namespace mapiemu
