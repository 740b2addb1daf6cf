// MultiByteToWideChar and WideCharToMultiByte: CP_ACP is Windows-1252.
#include <functional>
#include <string>

#include "mapiemu/win32.h"
#include "tests/support/workstation.h"

namespace {

// Checks conversion between narrow text and UTF-16 for the ANSI code page and UTF-8. The widen and
// narrow helpers call the API twice, first without a buffer to learn the length and then into a
// string of exactly that size. A first call that fails returns 0, so the helpers give back an
// empty string. The last test calls the API directly, because terminators, short buffers and error
// codes would be hidden by the helpers.
std::u16string widen(UINT codePage, const std::string& text, DWORD flags = 0) {
    int length = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(length), u'\0');
    // A buffer size of 0 would ask for the length again instead of converting, so empty results
    // stop here.
    if (length > 0)
        MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()),
                            reinterpret_cast<LPWSTR>(&wide[0]), length);
    return wide;
}

// Both calls get the same default character and flag pointer, so the flag the caller reads comes
// from the real conversion whenever there is output. For CP_UTF8 defaultChar must stay null: the
// last test expects ERROR_INVALID_PARAMETER otherwise.
std::string narrow(UINT codePage, const std::u16string& text, LPCCH defaultChar = nullptr, BOOL* usedDefault = nullptr) {
    auto wide = reinterpret_cast<LPCWSTR>(text.data());
    int length = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), nullptr, 0, defaultChar,
                                     usedDefault);
    std::string ansi(static_cast<size_t>(length), '\0');
    if (length > 0)
        WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), &ansi[0], length, defaultChar,
                            usedDefault);
    return ansi;
}

TEST(Win32Text, Windows1252BothWaysAsWindowsMapsIt) {
    struct Case {
        std::string ansi;
        std::u16string wide;
    };
    // The row with an embedded NUL gives its length of 3, since a string built from the bare
    // literal would end after the first letter.
    const Case cases[] = {
        {"\x80", u"\u20AC"},                          // euro sign
        {"\x8A\x9A\x9F\x99", u"\u0160\u0161\u0178\u2122"},
        {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // undefined bytes: the C1 controls
        {"caf\xE9 \xFF", u"caf\u00E9 \u00FF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widen(CP_ACP, c.ansi), c.wide);
        // Converting the same row back means that each mapping must hold in both directions.
        EXPECT_EQ(narrow(CP_ACP, c.wide), c.ansi);
    }
}

TEST(Win32Text, ACharacterTheCodePageLacksBecomesTheDefaultCharacter) {
    BOOL usedDefault = FALSE;
    // The last character is a surrogate pair, two UTF-16 units, yet it must give one question mark
    // and not two.
    EXPECT_EQ(narrow(CP_ACP, u"\u0100 \u65E5 \U0001F600", nullptr, &usedDefault), "? ? ?");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(narrow(CP_ACP, u"\u0100", "#"), "#");
    // The flag is still TRUE from the first call, so FALSE afterwards shows that the call clears
    // it when nothing was replaced.
    EXPECT_EQ(narrow(CP_ACP, u"plain", nullptr, &usedDefault), "plain");
    EXPECT_FALSE(usedDefault);
}

TEST(Win32Text, Utf8BothWays) {
    EXPECT_EQ(widen(CP_UTF8, "\xE2\x82\xAC \xF0\x9F\x98\x80"), u"\u20AC \U0001F600");
    EXPECT_EQ(narrow(CP_UTF8, u"\u20AC \U0001F600"), "\xE2\x82\xAC \xF0\x9F\x98\x80");
    // Without flags the invalid byte becomes U+FFFD and conversion goes on with the z.
    EXPECT_EQ(widen(CP_UTF8, "a\xFFz"), u"a\uFFFDz");
    const char broken[] = "a\xFFz";
    // The strict flag must reject the same three bytes even when only the length is asked for.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, broken, 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(Win32Text, LengthsBuffersAndArguments) {
    WCHAR wide[8];
    // -1: up to and including the NUL.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 8), 4);
    EXPECT_EQ(wide[3], 0);
    // Ten letters and the NUL need 11 units, and the buffer has 8.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdefghij", -1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char ansi[2];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(u"xyz"), -1, nullptr, 0, nullptr, nullptr), 4);
    // "xyz" and its NUL need 4 bytes, and the buffer has 2.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(u"xyz"), -1, ansi, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    // The calls are wrapped in lambdas so that each runs inside the loop, after the last error has
    // been reset.
    const Case cases[] = {
        {"no input", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(437, 0, "abc", 3, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"flag UTF-8 lacks", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, wide, 8); },
         ERROR_INVALID_FLAGS},
        {"default character for UTF-8",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(u"a"), 1, ansi, 2, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 flag for the ANSI code page",
         [&] {
             return WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, reinterpret_cast<LPCWSTR>(u"a"), 1, ansi, 2,
                                        nullptr, nullptr);
         },
         ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        // Several neighbouring rows expect the same code, so an error left by the row before could
        // otherwise pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

}  // namespace
