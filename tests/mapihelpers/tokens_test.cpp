/*
 * Checks how HrStrTokAll splits a text into a null-terminated array of tokens, held with the array
 * in one buffer that the caller frees once. Empty text is the case apart: it succeeds without a
 * buffer.
 */
#include "mapihelpers/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mapi_owners.h"
#include "tests/support/leak_check.h"

namespace {

struct TokenCase {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
};

TEST(HrStrTokAll, SplitsAtAnyDelimiterInOneBuffer) {
    // Runs of delimiters, and those at either end, give no empty tokens. Null or empty delimiters
    // leave the text whole.
    const TokenCase cases[] = {
        {"a;b", ";", {"a", "b"}},
        {";;a;;b;", ";", {"a", "b"}},
        {";;;", ";", {}},
        {"C:\\dir\\a.txt", ";", {"C:\\dir\\a.txt"}},
        {"a b;c", "; ", {"a", "b", "c"}},
        {"a;b", nullptr, {"a;b"}},
        {"a;b", "", {"a;b"}},
        {"\\\\Top\\Inbox\\", "\\", {"Top", "Inbox"}},
        {"caf\xE9;\xFC", ";", {"caf\xE9", "\xFC"}},
    };
    for (const TokenCase& test : cases) {
        SCOPED_TRACE(std::string("text ") + test.text + " delimiters " + (test.delimiters ? test.delimiters : "(null)"));
        testsupport::LeakCheck leakCheck;
        ULONG count = 99;
        MapiBuffer<LPSTR> tokens;
        ASSERT_EQ(HrStrTokAll(test.text, test.delimiters, &count, tokens.put()), S_OK);
        EXPECT_EQ(leakCheck.newBuffers(), 1);
        ASSERT_TRUE(tokens);
        std::vector<std::string> found(tokens.get(), tokens.get() + count);
        EXPECT_EQ(found, test.tokens);
        // The closing null lies beyond the count, so \";;;\" still gets a buffer, holding no
        // tokens but this entry.
        EXPECT_EQ(tokens.get()[count], nullptr);
        // One free must take the token strings along with the array.
        tokens.reset();
        EXPECT_EQ(leakCheck.newBuffers(), 0);
    }
}

TEST(HrStrTokAll, EmptyTextHasNoTokensAndNoBuffer) {
    testsupport::LeakCheck leakCheck;
    ULONG count = 99;
    // A junk pointer, so that the null below must come from the call; no owner holds it, as an
    // owner would try to free it.
    LPSTR* tokens = reinterpret_cast<LPSTR*>(&count);
    EXPECT_EQ(HrStrTokAll("", ";", &count, &tokens), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(tokens, nullptr);
    EXPECT_EQ(leakCheck.newBuffers(), 0);
}

TEST(HrStrTokAll, LeavesTheCallersTextAlone) {
    char text[] = "a;b";
    ULONG count = 0;
    MapiBuffer<LPSTR> tokens;
    ASSERT_EQ(HrStrTokAll(text, ";", &count, tokens.put()), S_OK);
    EXPECT_STREQ(text, "a;b");
    EXPECT_NE(tokens.get()[0], text);
}

}  // namespace
