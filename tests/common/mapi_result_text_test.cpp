#include "common/mapi_result_text.h"

#include <gtest/gtest.h>

namespace {

struct ResultCase {
    ULONG result;
    const char* text;
};

TEST(MapiResultTextTest, NamesTheResultAndFillsItsValueInUpperCaseHex) {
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
    for (const ResultCase& c : cases)
        EXPECT_EQ(mapiResultText(static_cast<HRESULT>(c.result)), c.text) << std::hex << c.result;
}

}  // namespace
