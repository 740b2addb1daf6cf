/*
 * Converts text between UTF-8 and Windows-1252 and compares it without regard to ASCII case. Both
 * directions go through Unicode code points: ansiFromUtf8 decodes a sequence and looks up its
 * byte, and utf8FromAnsi looks up a byte's code point and encodes it. One table for 0x80-0x9F
 * serves both, so they stay inverse to each other. Malformed input does not fail a conversion but
 * is passed through byte by byte.
 */
#include "emulation/exchange/ansi_text.h"

#include <cstdint>

namespace mapiemu {

namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes map to the C1 controls
// of the same value, as Windows converts them.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t codePointOf(unsigned char ansi) {
    // Outside this range a Windows-1252 byte equals its code point, so the table needs only 32
    // entries.
    if (ansi >= 0x80 && ansi <= 0x9F) return kHighControls[ansi - 0x80];
    return ansi;
}

// Gives -1 for a code point without a byte. U+0080 to U+009F must go through the table: U+0081 is
// in it and maps to 0x81, while U+0080 is not, because byte 0x80 stands for U+20AC.
int ansiOf(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == codePoint) return 0x80 + i;
    return -1;
}

// The branches pick the shortest form. U+20AC, for example, takes three bytes: 0xE0 | 2, 0x80 |
// 0x02 and 0x80 | 0x2C, which is E2 82 AC.
void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
size_t sequenceAt(const std::string& text, size_t at, char32_t& codePoint) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length;
    char32_t minimum;
    // C0 and C1 could only begin overlong forms of ASCII, and 80 to BF are continuation bytes, so
    // neither may lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // Catches what the byte pattern alone lets through: overlong forms such as E0 80 80,
    // surrogates such as ED A0 80, and values above U+10FFFF such as F4 90 80 80. codePoint has
    // been written by then, so it is valid only when the length is not 0.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

// Independent of the locale; accented letters in bytes above 0x7F are left alone, so they match
// only in the same case.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string ansiFromUtf8(const std::string& utf8) {
    std::string ansi;
    // Enough for the whole result, since each step consumes at least one byte and emits exactly
    // one.
    ansi.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            ansi += utf8[at++];
            continue;
        }
        char32_t codePoint = 0;
        size_t length = sequenceAt(utf8, at, codePoint);
        // Only a single byte is taken over before decoding is tried again, so a valid sequence
        // right after a stray byte is still recognised. E9 followed by a space stays E9, whereas
        // C3 A9 decodes to U+00E9 and also becomes E9.
        if (length == 0) {
            ansi += utf8[at++];
            continue;
        }
        int mapped = ansiOf(codePoint);
        ansi += mapped < 0 ? '?' : static_cast<char>(mapped);
        at += length;
    }
    return ansi;
}

std::string utf8FromAnsi(const std::string& ansi) {
    std::string utf8;
    // A lower bound only: a byte from the upper half grows to two or three.
    utf8.reserve(ansi.size());
    for (char c : ansi) appendUtf8(utf8, codePointOf(static_cast<unsigned char>(c)));
    return utf8;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    // The length test comes first, so a text shorter than the prefix is refused; an empty prefix
    // matches every text.
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace mapiemu
