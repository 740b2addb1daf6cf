/*
 * Converts text between Java's modified UTF-8 and the ANSI code page, with UTF-16 code units as
 * the middle step both ways. Java's bytes are decoded to units and passed to
 * platform::utf16ToAnsi; session text comes through platform::ansiToUtf16 and is encoded again,
 * under an optional byte limit. Surrogates are coded one by one, as modified UTF-8 requires, and
 * only the byte limit looks at them as pairs. No state is kept between calls.
 */
#include "bridge/java_text.h"

#include <algorithm>

#include "platform/text.h"

namespace bridge {

namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Bytes of one code unit in modified UTF-8: U+0000 takes two, like every
// unit up to U+07FF; each surrogate takes three.
size_t encodedLength(char16_t unit) {
    if (unit != 0 && unit < 0x80) return 1;
    if (unit < 0x800) return 2;
    return 3;
}

void appendEncoded(std::string& out, char16_t unit) {
    switch (encodedLength(unit)) {
    case 1:
        out += static_cast<char>(unit);
        break;
    case 2:
        // U+00E9 becomes C3 A9, and U+0000 becomes C0 80, so the output never holds a zero byte
        // that would end it early.
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
        break;
    default:
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
        break;
    }
}

}  // namespace

std::u16string utf16FromModifiedUtf8(const char* text) {
    std::u16string units;
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (bytes[i] != 0) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            units += static_cast<char16_t>(lead);
            i += 1;
        } else if ((lead & 0xE0) == 0xC0 && isContinuation(bytes[i + 1])) {
            // The terminating NUL is not a continuation byte and the tests stop at the first that
            // fails, so a sequence cut short at the end is not read past the NUL.
            units += static_cast<char16_t>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0 && isContinuation(bytes[i + 1]) && isContinuation(bytes[i + 2])) {
            units += static_cast<char16_t>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            // Skips one byte only and tries again at the next: the four-byte form F0 9F 98 80,
            // which modified UTF-8 does not use, gives four U+FFFD.
            units += kReplacementCharacter;
            i += 1;
        }
    }
    return units;
}

std::string modifiedUtf8FromUtf16(const std::u16string& text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        bool isPair = isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1]);
        size_t needed = encodedLength(unit) + (isPair ? encodedLength(text[i + 1]) : 0);
        // The subtraction cannot wrap, since out never grows beyond maxBytes. With a limit of 4,
        // "a" followed by a surrogate pair stops after "a": the pair needs 6 bytes and 3 are left.
        if (needed > maxBytes - out.size()) break;
        appendEncoded(out, unit);
        if (isPair) appendEncoded(out, text[++i]);
    }
    return out;
}

bool isPlainAscii(const char* text) {
    for (auto bytes = reinterpret_cast<const unsigned char*>(text); *bytes; ++bytes)
        if (*bytes >= 0x80) return false;
    return true;
}

std::string ansiFromModifiedUtf8(const char* text) { return platform::utf16ToAnsi(utf16FromModifiedUtf8(text)); }

std::string modifiedUtf8FromAnsi(const std::string& ansi, size_t maxBytes) {
    return modifiedUtf8FromUtf16(platform::ansiToUtf16(ansi), maxBytes);
}

}  // namespace bridge
