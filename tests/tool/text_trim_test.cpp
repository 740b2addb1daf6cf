/*
 * Checks that trim strips tabs and spaces from both ends alone, and that trimLeft and trimRight
 * strip a given set from one end.
 */
#include "tool/text_trim.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTrimTest, TrimRemovesOnlyOuterTabsAndSpaces) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  [MSEMS]\t", "[MSEMS]"},       {"\t \t", ""},          {"", ""},
        {" \tkey=a\t b \t", "key=a\t b"}, {"value\r", "value\r"}, {"\n x", "\n x"},
    };
    // A line end is not in trim's set, so "\n x" keeps even the space behind it.
    for (const auto& c : cases) EXPECT_EQ(trim(c.text), c.trimmed) << '"' << c.text << '"';
}

TEST(TextTrimTest, TrimLeftAndRightUseTheGivenSet) {
    EXPECT_EQ(trimLeft("xxaxx", "x"), "axx");
    EXPECT_EQ(trimRight("xxaxx", "x"), "xxa");
    EXPECT_EQ(trimLeft("xxx", "x"), "");
    EXPECT_EQ(trimRight("", "x"), "");
}

}  // namespace
