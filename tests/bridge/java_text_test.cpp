/*
 * Runs the bridge's text conversions on literal inputs, between modified UTF-8 and UTF-16 and
 * between modified UTF-8 and ANSI. Well-formed texts go both ways. Malformed bytes and byte limits
 * lose something, so they are checked in one direction only.
 */
#include "bridge/java_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bridge::ansiFromModifiedUtf8;
using bridge::modifiedUtf8FromAnsi;
using bridge::modifiedUtf8FromUtf16;
using bridge::utf16FromModifiedUtf8;

// utf16 is a std::u16string because a bare pointer would end the "a\0z" case at its NUL.
struct TextCase {
    const char* modifiedUtf8;
    std::u16string utf16;
};

// Java's own encoding: NUL in two bytes, a supplementary character as its two
// surrogates of three bytes each.
TEST(JavaTextTest, ModifiedUtf8AndUtf16AreEachOthersInverse) {
    const TextCase cases[] = {
        {"", u""},
        {"Inbox", u"Inbox"},
        {"a\xC0\x80z", std::u16string(u"a\0z", 3)},
        {"B\xC3\xBCro", u"B\u00FCro"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(utf16FromModifiedUtf8(c.modifiedUtf8), c.utf16) << c.modifiedUtf8;
        EXPECT_EQ(modifiedUtf8FromUtf16(c.utf16), c.modifiedUtf8) << c.modifiedUtf8;
    }
}

TEST(JavaTextTest, MalformedBytesBecomeReplacementCharacters) {
    // The literal is split after \xFF because the b would otherwise be read as another hex digit.
    EXPECT_EQ(utf16FromModifiedUtf8("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
}

struct CutCase {
    std::u16string text;
    size_t maxBytes;
    const char* expected;
};

TEST(JavaTextTest, CutNeverSplitsACharacterOrASurrogatePair) {
    // The limit counts encoded bytes: "a" and a surrogate pair take 1 + 6 = 7, so at 6 the whole
    // pair goes.
    const CutCase cases[] = {
        {u"abc", 2, "ab"},
        {u"a\u00FC", 2, "a"},
        {u"a\u00FC", 3, "a\xC3\xBC"},
        {u"a\u20AC", 3, "a"},
        {u"a\U0001F600", 6, "a"},
        {u"a\U0001F600", 7, "a\xED\xA0\xBD\xED\xB8\x80"},
        {std::u16string(u"\0", 1), 1, ""},
    };
    for (const CutCase& c : cases) EXPECT_EQ(modifiedUtf8FromUtf16(c.text, c.maxBytes), c.expected) << c.maxBytes;
}

// The emulated workstation's ANSI code page is Windows-1252.
TEST(JavaTextTest, AnsiTextsConvertThroughTheCodePage) {
    EXPECT_EQ(ansiFromModifiedUtf8("B\xC3\xBCro \xE2\x82\xAC"), "B\xFCro \x80");
    // Omega has no place in Windows-1252, so a question mark stands in.
    EXPECT_EQ(ansiFromModifiedUtf8("\xCE\xA9mega"), "?mega");
    EXPECT_EQ(modifiedUtf8FromAnsi("B\xFCro \x80"), "B\xC3\xBCro \xE2\x82\xAC");

    std::string umlauts;
    // 255 letters of two bytes make 510; the one byte left up to 511 cannot hold a 256th.
    for (int i = 0; i < 255; ++i) umlauts += "\xC3\xBC";
    EXPECT_EQ(modifiedUtf8FromAnsi(std::string(300, '\xFC'), 511), umlauts);
}

}  // namespace
