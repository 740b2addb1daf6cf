/*
 * Checks the text mapiResultText gives for a result code, which is a name, or a general sentence,
 * followed by the value in hex and parentheses. One test compares complete literal texts, for
 * named and unnamed codes alike. The other builds its expected texts from the platform's
 * constants, so a name attached to the wrong value fails there. Both keep their codes as ULONG and
 * cast to HRESULT only at the call.
 */
#include "common/mapi_result_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

namespace {

// result is unsigned because a value such as 0x8004010F does not fit a signed 32-bit HRESULT, and
// brace initialisation refuses the narrowing.
struct ResultCase {
    ULONG result;
    const char* text;
};

TEST(MapiResultTextTest, NamesTheResultAndFillsItsValueInUpperCaseHex) {
    // The general COM codes 80004002 and 80070057 are expected under their MAPI names. 80040104
    // lies between MAPI_E_BAD_CHARWIDTH (80040103) and MAPI_E_STRING_TOO_LONG (80040105) yet has
    // no name, so a name has to come from an exact match, not from a range. Success, 0, gets the
    // general sentence too.
    const ResultCase cases[] = {
        {0x8004010F, "MAPI_E_NOT_FOUND(8004010F)"},
        {0x80040111, "MAPI_E_LOGON_FAILED(80040111)"},
        {0x80004002, "MAPI_E_INTERFACE_NOT_SUPPORTED(80004002)"},
        {0x80070057, "MAPI_E_INVALID_PARAMETER(80070057)"},
        {0x80040700, "MAPI_E_AMBIGUOUS_RECIP(80040700)"},
        {0x8004060B, "MAPI_E_FOLDER_CYCLE(8004060B)"},
        // Results without a MAPI name, among them the helpers' STORE_NOT_FOUND
        // and a warning, whose value has no leading zeros.
        {0x800B0001, "Please see MSDN Documentation for MAPI error (800B0001)"},
        {0x00040380, "Please see MSDN Documentation for MAPI error (40380)"},
        {0x80040104, "Please see MSDN Documentation for MAPI error (80040104)"},
        {0, "Please see MSDN Documentation for MAPI error (0)"},
    };
    // std::hex makes a failure report its code in the form the table uses.
    for (const ResultCase& c : cases)
        EXPECT_EQ(mapiResultText(static_cast<HRESULT>(c.result)), c.text) << std::hex << c.result;
}

// Each named row against the platform's own constant of that name: the value
// and the name have to agree, and all 68 have to be there.
#define NAMED_RESULT(name) \
    NamedResult { static_cast<ULONG>(name), #name }

// Filled through NAMED_RESULT, which uses its argument twice: the cast sees the constant's value,
// while # takes the spelling before any macro expansion, so name is the identifier itself. The
// cast to ULONG also lets the negative HRESULT constants into the braces.
struct NamedResult {
    ULONG result;
    const char* name;
};

TEST(MapiResultTextTest, EveryNamedResultCarriesThePlatformsNameForItsValue) {
    const NamedResult named[] = {
        NAMED_RESULT(MAPI_E_INTERFACE_NOT_SUPPORTED),
        NAMED_RESULT(MAPI_E_CALL_FAILED),
        NAMED_RESULT(MAPI_E_NO_SUPPORT),
        NAMED_RESULT(MAPI_E_BAD_CHARWIDTH),
        NAMED_RESULT(MAPI_E_STRING_TOO_LONG),
        NAMED_RESULT(MAPI_E_UNKNOWN_FLAGS),
        NAMED_RESULT(MAPI_E_INVALID_ENTRYID),
        NAMED_RESULT(MAPI_E_INVALID_OBJECT),
        NAMED_RESULT(MAPI_E_OBJECT_CHANGED),
        NAMED_RESULT(MAPI_E_OBJECT_DELETED),
        NAMED_RESULT(MAPI_E_BUSY),
        NAMED_RESULT(MAPI_E_NOT_ENOUGH_DISK),
        NAMED_RESULT(MAPI_E_NOT_ENOUGH_RESOURCES),
        NAMED_RESULT(MAPI_E_NOT_FOUND),
        NAMED_RESULT(MAPI_E_VERSION),
        NAMED_RESULT(MAPI_E_LOGON_FAILED),
        NAMED_RESULT(MAPI_E_SESSION_LIMIT),
        NAMED_RESULT(MAPI_E_USER_CANCEL),
        NAMED_RESULT(MAPI_E_UNABLE_TO_ABORT),
        NAMED_RESULT(MAPI_E_NETWORK_ERROR),
        NAMED_RESULT(MAPI_E_DISK_ERROR),
        NAMED_RESULT(MAPI_E_TOO_COMPLEX),
        NAMED_RESULT(MAPI_E_BAD_COLUMN),
        NAMED_RESULT(MAPI_E_EXTENDED_ERROR),
        NAMED_RESULT(MAPI_E_COMPUTED),
        NAMED_RESULT(MAPI_E_CORRUPT_DATA),
        NAMED_RESULT(MAPI_E_UNCONFIGURED),
        NAMED_RESULT(MAPI_E_FAILONEPROVIDER),
        NAMED_RESULT(MAPI_E_UNKNOWN_CPID),
        NAMED_RESULT(MAPI_E_UNKNOWN_LCID),
        NAMED_RESULT(MAPI_E_PASSWORD_CHANGE_REQUIRED),
        NAMED_RESULT(MAPI_E_PASSWORD_EXPIRED),
        NAMED_RESULT(MAPI_E_INVALID_WORKSTATION_ACCOUNT),
        NAMED_RESULT(MAPI_E_INVALID_ACCESS_TIME),
        NAMED_RESULT(MAPI_E_ACCOUNT_DISABLED),
        NAMED_RESULT(MAPI_E_END_OF_SESSION),
        NAMED_RESULT(MAPI_E_UNKNOWN_ENTRYID),
        NAMED_RESULT(MAPI_E_MISSING_REQUIRED_COLUMN),
        NAMED_RESULT(MAPI_E_BAD_VALUE),
        NAMED_RESULT(MAPI_E_INVALID_TYPE),
        NAMED_RESULT(MAPI_E_TYPE_NO_SUPPORT),
        NAMED_RESULT(MAPI_E_UNEXPECTED_TYPE),
        NAMED_RESULT(MAPI_E_TOO_BIG),
        NAMED_RESULT(MAPI_E_DECLINE_COPY),
        NAMED_RESULT(MAPI_E_UNEXPECTED_ID),
        NAMED_RESULT(MAPI_E_UNABLE_TO_COMPLETE),
        NAMED_RESULT(MAPI_E_TIMEOUT),
        NAMED_RESULT(MAPI_E_TABLE_EMPTY),
        NAMED_RESULT(MAPI_E_TABLE_TOO_BIG),
        NAMED_RESULT(MAPI_E_INVALID_BOOKMARK),
        NAMED_RESULT(MAPI_E_WAIT),
        NAMED_RESULT(MAPI_E_CANCEL),
        NAMED_RESULT(MAPI_E_NOT_ME),
        NAMED_RESULT(MAPI_E_CORRUPT_STORE),
        NAMED_RESULT(MAPI_E_NOT_IN_QUEUE),
        NAMED_RESULT(MAPI_E_NO_SUPPRESS),
        NAMED_RESULT(MAPI_E_COLLISION),
        NAMED_RESULT(MAPI_E_NOT_INITIALIZED),
        NAMED_RESULT(MAPI_E_NON_STANDARD),
        NAMED_RESULT(MAPI_E_NO_RECIPIENTS),
        NAMED_RESULT(MAPI_E_SUBMITTED),
        NAMED_RESULT(MAPI_E_HAS_FOLDERS),
        NAMED_RESULT(MAPI_E_HAS_MESSAGES),
        NAMED_RESULT(MAPI_E_FOLDER_CYCLE),
        NAMED_RESULT(MAPI_E_AMBIGUOUS_RECIP),
        NAMED_RESULT(MAPI_E_NO_ACCESS),
        NAMED_RESULT(MAPI_E_NOT_ENOUGH_MEMORY),
        NAMED_RESULT(MAPI_E_INVALID_PARAMETER),
    };
    // A row added or dropped has to change this count as well; on a mismatch ASSERT_EQ ends the
    // test before any row is compared.
    ASSERT_EQ(std::size(named), 68u);
    for (const NamedResult& row : named) {
        // The longest name, MAPI_E_INVALID_WORKSTATION_ACCOUNT, has 34 characters; with two
        // parentheses, eight digits and the terminator it needs 45 of the 64. snprintf would cut a
        // longer one short, and the comparison would then fail.
        char expected[64];
        // %X expects an unsigned int, hence the cast. It pads nothing, but these are failure codes
        // with the top bit set, so each prints eight digits.
        std::snprintf(expected, sizeof expected, "%s(%X)", row.name, static_cast<unsigned int>(row.result));
        EXPECT_EQ(mapiResultText(static_cast<HRESULT>(row.result)), expected);
    }
}

}  // namespace
