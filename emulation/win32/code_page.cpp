/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and folds letter case for comparisons. The
 * Unicode conversions work one character at a time: a next... function decodes a character and
 * advances the position, and an append... function encodes it. Windows-1252 bytes go through a
 * table for 0x80 to 0x9F and map to the same value elsewhere. Upper-casing is defined on UTF-16
 * units, and the UTF-8 and ANSI forms convert to them and back. Nothing is kept between calls.
 */
#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

// Windows-1252 0x80..0x9F; the rest of the code page is ISO 8859-1.
constexpr char16_t kHighControlRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Windows-1252 has no byte for this character, so ansiOfUtf8 turns it into "?".
constexpr char32_t kReplacementCharacter = 0xFFFD;

// U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC. Values
// are not checked here; the decoders pass nothing above 0x10FFFF.
void appendUtf8(std::string& utf8, char32_t character) {
    if (character < 0x80) {
        utf8 += static_cast<char>(character);
    } else if (character < 0x800) {
        utf8 += static_cast<char>(0xC0 | (character >> 6));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (character >> 12));
        utf8 += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (character >> 18));
        utf8 += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
// give 0xDE00.
void appendUtf16(std::u16string& utf16, char32_t character) {
    if (character < 0x10000) {
        utf16 += static_cast<char16_t>(character);
    } else {
        character -= 0x10000;
        utf16 += static_cast<char16_t>(0xD800 | (character >> 10));
        utf16 += static_cast<char16_t>(0xDC00 | (character & 0x3FF));
    }
}

// One character from UTF-8 at utf8[position], advancing position; a
// malformed, overlong or surrogate sequence gives U+FFFD for its first byte.
char32_t nextUtf8Character(const std::string& utf8, size_t& position, bool& illFormed) {
    auto byteAt = [&](size_t index) { return static_cast<unsigned char>(utf8[index]); };
    unsigned char lead = byteAt(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    // The lead byte gives the sequence's length, its own bits, and the
    // smallest character a sequence that long may carry.
    struct Sequence {
        size_t length;
        char32_t bits;
        char32_t smallest;
    };
    // A length left at 0 marks a byte that cannot start a sequence: a continuation byte (0x80 to
    // 0xBF) or 0xF8 and above.
    Sequence sequence{0, 0, 0};
    if ((lead & 0xE0) == 0xC0)
        sequence = {2, static_cast<char32_t>(lead & 0x1F), 0x80};
    else if ((lead & 0xF0) == 0xE0)
        sequence = {3, static_cast<char32_t>(lead & 0x0F), 0x800};
    else if ((lead & 0xF8) == 0xF0)
        sequence = {4, static_cast<char32_t>(lead & 0x07), 0x10000};
    size_t length = sequence.length;
    char32_t character = sequence.bits;
    char32_t smallest = sequence.smallest;
    // The length is tested against the end of the text before any following byte is read, so a
    // sequence cut short is never read past the end.
    bool wellFormed = length != 0 && position + length <= utf8.size();
    for (size_t index = 1; wellFormed && index < length; ++index) {
        unsigned char next = byteAt(position + index);
        wellFormed = (next & 0xC0) == 0x80;
        character = (character << 6) | (next & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the 0x80 that a two-byte sequence must reach, and are
    // refused as overlong.
    if (wellFormed && (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)))
        wellFormed = false;
    if (!wellFormed) {
        illFormed = true;
        // Only the lead byte is consumed, so valid text right after it survives: E2 41 gives
        // U+FFFD and then "A". A cut-off E2 82 gives two U+FFFD.
        ++position;
        return kReplacementCharacter;
    }
    position += length;
    return character;
}

// One character from UTF-16, advancing position; a lone surrogate is U+FFFD.
char32_t nextUtf16Character(const std::u16string& utf16, size_t& position, bool& illFormed) {
    char16_t unit = utf16[position++];
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    // The second unit is consumed only if it completes the pair; otherwise it stays to be read as
    // the next character.
    if (unit <= 0xDBFF && position < utf16.size() && utf16[position] >= 0xDC00 && utf16[position] <= 0xDFFF) {
        char32_t low = utf16[position++];
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
    illFormed = true;
    return kReplacementCharacter;
}

}  // namespace

char16_t utf16OfWindows1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControlRange[byte - 0x80];
    return byte;
}

// On false, byte is left untouched; callers rely on this by presetting it to their fallback.
bool windows1252OfUtf16(char32_t character, unsigned char& byte) {
    // 0x80 to 0x9F are left to the table search, because those values differ: U+0081 is found at
    // index 1 and gives byte 0x81, but U+0080 is not in the table and has no byte.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        byte = static_cast<unsigned char>(character);
        return true;
    }
    for (unsigned index = 0; index < 32; ++index) {
        if (kHighControlRange[index] == character) {
            byte = static_cast<unsigned char>(0x80 + index);
            return true;
        }
    }
    return false;
}

std::u16string utf16OfUtf8(const std::string& utf8, bool* illFormed) {
    std::u16string utf16;
    bool sawIllFormed = false;
    // The loop has no step of its own. The decoder advances by at least one byte, even on
    // ill-formed input, which is what ends it.
    for (size_t position = 0; position < utf8.size();)
        appendUtf16(utf16, nextUtf8Character(utf8, position, sawIllFormed));
    if (illFormed) *illFormed = sawIllFormed;
    return utf16;
}

std::string utf8OfUtf16(const std::u16string& utf16, bool* illFormed) {
    std::string utf8;
    bool sawIllFormed = false;
    for (size_t position = 0; position < utf16.size();)
        appendUtf8(utf8, nextUtf16Character(utf16, position, sawIllFormed));
    if (illFormed) *illFormed = sawIllFormed;
    return utf8;
}

std::string utf8OfAnsi(const std::string& ansi) {
    std::string utf8;
    // A lower bound only, since a byte from 0x80 up becomes two or three bytes of UTF-8.
    utf8.reserve(ansi.size());
    for (char byte : ansi) {
        if (static_cast<unsigned char>(byte) < 0x80)
            utf8 += byte;
        else
            appendUtf8(utf8, utf16OfWindows1252(static_cast<unsigned char>(byte)));
    }
    return utf8;
}

std::string ansiOfUtf8(const std::string& utf8) {
    std::string ansi;
    ansi.reserve(utf8.size());
    bool illFormed = false;
    for (size_t position = 0; position < utf8.size();) {
        if (static_cast<unsigned char>(utf8[position]) < 0x80) {
            ansi += utf8[position++];
            continue;
        }
        // Stays "?" when the next call finds no byte for the character.
        unsigned char byte = '?';
        windows1252OfUtf16(nextUtf8Character(utf8, position, illFormed), byte);
        ansi += static_cast<char>(byte);
    }
    return ansi;
}

std::string ansiOfLenientUtf8(const std::string& utf8) {
    std::string ansi;
    ansi.reserve(utf8.size());
    for (size_t position = 0; position < utf8.size();) {
        if (static_cast<unsigned char>(utf8[position]) < 0x80) {
            ansi += utf8[position++];
            continue;
        }
        size_t start = position;
        // Reset for each character, so one bad byte does not change how the later ones are
        // handled.
        bool illFormed = false;
        char32_t character = nextUtf8Character(utf8, position, illFormed);
        if (illFormed) {
            // Only the lead byte has been consumed, so just that byte is copied. In "caf" followed
            // by E9, the E9 announces three bytes that are not there and is kept as the
            // Windows-1252 "é".
            ansi += utf8[start];
            continue;
        }
        unsigned char byte = '?';
        windows1252OfUtf16(character, byte);
        ansi += static_cast<char>(byte);
    }
    return ansi;
}

char16_t upperCaseOf(char16_t c) {
    if (c >= u'a' && c <= u'z') return c - 0x20;
    if (c < 0xB5) return c;
    // The micro sign's capital is the Greek Mu, which has no Windows-1252 byte; upperCaseAnsi
    // therefore leaves 0xB5 as it is.
    if (c == 0xB5) return 0x039C;
    // 0xF7 is the division sign, which sits among the lower-case letters; subtracting would turn
    // it into the multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x0178;
    // Latin Extended-A pairs its letters as upper case (even) and lower case
    // (odd), except in 0x0139-0x0148 and 0x0179-0x017E where the pairs shift.
    if ((c >= 0x0100 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177)) return (c & 1) ? c - 1 : c;
    // Here the odd value is the upper case: 0x017E becomes 0x017D.
    if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) return (c & 1) ? c : c - 1;
    if (c == 0x0192) return 0x0191;
    // Final sigma, 0x03C2, is left out because 0x03A2 is not an assigned character.
    if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return c - 0x20;
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
    return c;
}

std::string upperCaseUtf8(const std::string& utf8) {
    std::u16string utf16 = utf16OfUtf8(utf8);
    // Each unit maps to exactly one unit. Surrogates fall in none of the ranges, so characters
    // above 0xFFFF pass through unchanged.
    for (char16_t& unit : utf16) unit = upperCaseOf(unit);
    return utf8OfUtf16(utf16);
}

// Byte 0x9A is U+0161, whose upper case U+0160 is byte 0x8A. Byte 0x83 is U+0192, whose upper case
// U+0191 has no byte, so 0x83 comes back unchanged.
unsigned char upperCaseAnsi(unsigned char byte) {
    unsigned char upper = byte;
    if (!windows1252OfUtf16(upperCaseOf(utf16OfWindows1252(byte)), upper)) return byte;
    return upper;
}

bool equalAnsiIgnoringCase(const std::string& left, const std::string& right) {
    // One byte is one character in this code page and folding keeps it so, hence texts of
    // different lengths cannot be equal.
    if (left.size() != right.size()) return false;
    for (size_t index = 0; index < left.size(); ++index) {
        if (upperCaseAnsi(static_cast<unsigned char>(left[index])) !=
            upperCaseAnsi(static_cast<unsigned char>(right[index])))
            return false;
    }
    return true;
}

namespace {

// Does not depend on the C locale, and leaves bytes from 0x80 up alone, so UTF-8 sequences are
// compared exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    // The size test comes first, so a text shorter than the prefix is refused; an empty prefix
    // matches any text.
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace mapiemu
