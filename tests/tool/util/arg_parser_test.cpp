/*
 * Checks the command line parser: its result codes, what it stores, what it prints, and the number
 * reader parseNumber. ParserFixture holds an option table whose rows point at the fixture's own
 * members, so a parse is checked by reading those members afterwards. Its parse method captures
 * both output streams, since the usage text goes to standard error and a line feed to standard
 * output. The tests make a new fixture for each command line, so no stored value carries over.
 */
#include "tool/util/arg_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// A table with one row of each type and one of a type the parser does not
// know, with its targets.
struct ParserFixture {
    // The starting values differ from what the parses store, so a target left alone can be told
    // from one set to 0 or to an empty string.
    int verbose = 0;
    char letter = '?';
    int count = -1;
    char word[8] = "unset";
    int unknown = -1;
    // The rows hold addresses of this object's members; a copied fixture would still store into
    // the one it was copied from.
    ARG_ENTRY entries[5] = {
        {"v", ARG_FLAG, &verbose, "Be verbose.", 0}, {"c", ARG_CHAR, &letter, "One letter.", 0},
        {"n", ARG_INT, &count, "A count.", 0},       {"s", ARG_STRING, word, "A word.", sizeof word},
        {"u", 7, &unknown, "Not listed.", 0},
    };
    ARG_OPTIONS options = {ARG_PRINT_USAGE, -1, 0};
    ArgParser parser;
    std::string out;
    std::string err;

    int parse(std::vector<const char*> argv) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The vector has no null pointer after its last word, unlike main's argv, so the parser
        // has to go by the count. The 5 must match the size of entries.
        int code = parser.parse(static_cast<int>(argv.size()), argv.data(), entries, 5, '-', &options);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return code;
    }
};

// The row "u" is missing here because a row of unknown type is not listed.
const char* const kUsage =
    "\nUsage: prog [OPTION]...\n\n"
    " -v                    Be verbose.\n"
    " -c                    One letter.\n"
    " -n                    A count.\n"
    " -s                    A word.\n";

struct ParseCase {
    const char* title;
    uint32_t flags;
    std::vector<const char*> argv;
    int code;
    bool usage;
};

TEST(ArgParserTest, ResultCodesAndWhenTheUsageIsPrinted) {
    // "12345678" is refused because its 8 letters and the NUL need 9 bytes where word has 8. "-n"
    // as the last word gives 6, for it has nothing to read, while a value that is there but does
    // not fit gives 5.
    const ParseCase cases[] = {
        {"program name only", ARG_PRINT_USAGE, {"prog"}, 1, true},
        {"unknown option", ARG_PRINT_USAGE, {"prog", "-z"}, 3, true},
        {"word without prefix", ARG_PRINT_USAGE, {"prog", "word"}, 3, true},
        {"prefix alone", ARG_PRINT_USAGE, {"prog", "-"}, 3, true},
        {"empty word", ARG_PRINT_USAGE, {"prog", ""}, 3, true},
        {"names are case-sensitive", ARG_PRINT_USAGE, {"prog", "-V"}, 3, true},
        {"name with a blank", ARG_PRINT_USAGE, {"prog", "-v "}, 3, true},
        {"char of two characters", ARG_PRINT_USAGE, {"prog", "-c", "ab"}, 5, true},
        {"int with a letter", ARG_PRINT_USAGE, {"prog", "-n", "12a"}, 5, true},
        {"negative int", ARG_PRINT_USAGE, {"prog", "-n", "-5"}, 5, true},
        {"hexadecimal int", ARG_PRINT_USAGE, {"prog", "-n", "0x10"}, 5, true},
        {"string longer than its buffer", ARG_PRINT_USAGE, {"prog", "-s", "12345678"}, 5, true},
        {"argument missing at the end", ARG_PRINT_USAGE, {"prog", "-v", "-n"}, 6, true},
        {"row of an unknown type", ARG_PRINT_USAGE, {"prog", "-u", "-v"}, 0, false},
        {"operand mode, operand first", ARG_PRINT_USAGE | ARG_OPERANDS, {"prog", "a"}, 2, false},
        {"operand mode, no operand", ARG_PRINT_USAGE | ARG_OPERANDS, {"prog", "-v"}, 7, true},
        {"operand mode, nothing at all", ARG_PRINT_USAGE | ARG_OPERANDS, {"prog"}, 1, true},
        {"usage flag clear", 0, {"prog", "-z"}, 3, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.title);
        ParserFixture fixture;
        fixture.options.flags = c.flags;
        EXPECT_EQ(fixture.parse(c.argv), c.code);
        EXPECT_EQ(fixture.err, c.usage ? kUsage : "");
        // The line feed on standard output comes with every listing, printed or not.
        bool listed = c.code == 1 || c.code == 3 || c.code == 5 || c.code == 6 || c.code == 7;
        // The last row shows the difference: "-z" with no flags gives 3 and the line feed, but
        // nothing on standard error. Codes 0 and 2 leave both streams empty.
        EXPECT_EQ(fixture.out, listed ? "\n" : "");
    }
}

TEST(ArgParserTest, StoresEachTypeThroughItsTarget) {
    ParserFixture fixture;
    // The word after "-s" is taken as its value even though "-x" looks like an option. "-u" at the
    // end gives 0 and not 6, so a row of unknown type asks for no argument.
    EXPECT_EQ(fixture.parse({"prog", "-v", "-c", "x", "-n", "123", "-s", "-x", "-u"}), 0);
    EXPECT_EQ(fixture.verbose, 1);
    EXPECT_EQ(fixture.letter, 'x');
    EXPECT_EQ(fixture.count, 123);
    EXPECT_STREQ(fixture.word, "-x");
    EXPECT_EQ(fixture.unknown, -1);
    EXPECT_EQ(fixture.out, "");
    EXPECT_EQ(fixture.err, "");
}

// Digits that pass the parser's check are still read in C style: "08" is octal, stops at the 8 and
// stores 0. As count starts at -1, the 0 for an empty argument is a stored value too.
TEST(ArgParserTest, ArgumentEdgeValues) {
    struct Case {
        std::vector<const char*> argv;
        int count;
        char letter;
        const char* word;
    } cases[] = {
        {{"prog", "-n", "010"}, 8, '?', "unset"},  // a leading zero reads as octal
        {{"prog", "-n", "08"}, 0, '?', "unset"},
        {{"prog", "-n", ""}, 0, '?', "unset"},
        {{"prog", "-n", "1", "-n", "2"}, 2, '?', "unset"},  // the last one wins
        {{"prog", "-c", ""}, -1, '\0', "unset"},
        {{"prog", "-s", "1234567"}, -1, '?', "1234567"},  // exactly fills the buffer
        {{"prog", "-s", ""}, -1, '?', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        ParserFixture fixture;
        EXPECT_EQ(fixture.parse(c.argv), 0);
        EXPECT_EQ(fixture.count, c.count);
        EXPECT_EQ(fixture.letter, c.letter);
        EXPECT_STREQ(fixture.word, c.word);
    }
}

TEST(ArgParserTest, ValuesStoredBeforeAnErrorStay) {
    ParserFixture fixture;
    // Words are handled from left to right: 5 and the flag are stored, "-z" stops the parse, and
    // the 6 is never reached.
    EXPECT_EQ(fixture.parse({"prog", "-n", "5", "-v", "-z", "-n", "6"}), 3);
    EXPECT_EQ(fixture.count, 5);
    EXPECT_EQ(fixture.verbose, 1);
}

TEST(ArgParserTest, RefusedStringLeavesItsBufferAlone) {
    ParserFixture fixture;
    // The word has 18 characters for a buffer of 8, and not even a cut part of it may be stored.
    EXPECT_EQ(fixture.parse({"prog", "-s", "a-much-longer-word"}), 5);
    EXPECT_STREQ(fixture.word, "unset");
}

TEST(ArgParserTest, OperandModeReportsTheFirstOperand) {
    ParserFixture fixture;
    fixture.options.flags = ARG_OPERANDS;
    // The index counts the program name: "prog" is 0, "-v" 1 and "a" 2. Parsing ends there, so the
    // unknown "-z" does not give 3, while argCount still covers all 4 words.
    EXPECT_EQ(fixture.parse({"prog", "-v", "a", "-z"}), 0);
    EXPECT_EQ(fixture.options.firstOperand, 2);
    EXPECT_EQ(fixture.options.argCount, 4);

    ParserFixture missing;
    missing.options.flags = ARG_OPERANDS;
    missing.parse({"prog", "-v"});
    EXPECT_EQ(missing.options.argCount, -1);
}

TEST(ArgParserTest, OperandModeWithoutARecordIsRefusedSilently) {
    ParserFixture fixture;
    // The flags are set on the parser itself, as there is no record to carry them. A single word
    // would otherwise give 1 with the usage, so the missing record has to be noticed first.
    fixture.parser.flags = ARG_OPERANDS | ARG_PRINT_USAGE;
    const char* argv[] = {"prog"};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(fixture.parser.parse(1, argv, fixture.entries, 5, '-', nullptr), 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ArgParserTest, UsageNamesTheProgramFromItsFirstLetter) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {".\\tool.exe", "tool.exe"},
        {"./tarnwick", "tarnwick"},
        {"C:\\bin\\tool.exe", "C:\\bin\\tool.exe"},
        {"./123", "./123"},
    };
    for (const auto& c : cases) {
        ParserFixture fixture;
        fixture.parse({c.path});
        // The text is compared up to the "[" of "[OPTION]", which leaves the heading and the name.
        EXPECT_EQ(fixture.err.substr(0, fixture.err.find('[')), std::string("\nUsage: ") + c.shown + " ") << c.path;
    }
}

TEST(ArgParserTest, ErrorTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1, ""},
        {0, ""},
        {1, "Invalid number of arguments"},
        {2, "Needed argument missing"},
        {3, "Invalid argument"},
        {4, "Internal error"},
        {5, "Pair invalid"},
        {6, "No pair found"},
        {7, "Other arguments missing"},
        {8, "ARG_OPTIONS is not initialized"},
        {9, "Unknown error"},
        {10, "Unknown error"},
    };
    // Codes from 9 on share one text, while 0 and negative codes have none.
    for (const auto& c : cases) EXPECT_STREQ(argErrorText(c.code), c.text) << c.code;
}

// The cursor is left on the first character not used. In "0xg" the "0x" is already consumed, so
// "g" remains, and in "09" the octal reading stops at the 9. Overflow wraps to 32 bits: 4294967296
// is 2^32 and gives 0, 2147483648 is 2^31 and gives INT_MIN. A leading "\r" or "+" is not skipped.
TEST(ParseNumberTest, ReadsCStyleNumbersAndStopsAtTheFirstForeignCharacter) {
    const struct {
        const char* text;
        int value;
        const char* rest;
    } cases[] = {
        {"42", 42, ""},        {" \t\n42x", 42, "x"},
        {"\r5", 0, "\r5"},     {"-17", -17, ""},
        {"+5", 0, "+5"},       {"010", 8, ""},
        {"09", 0, "9"},        {"0", 0, ""},
        {"0x1F", 31, ""},      {"0XfFz", 255, "z"},
        {"0xg", 0, "g"},       {"-0x10", -16, ""},
        {"4294967296", 0, ""}, {"2147483648", INT_MIN, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(parseNumber(&cursor), c.value) << '"' << c.text << '"';
        EXPECT_STREQ(cursor, c.rest) << '"' << c.text << '"';
    }
}

}  // namespace
