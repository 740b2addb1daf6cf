/*
 * Checks the text reportMapiError prints for the result held in the global lastResult, which
 * printedReport sets before each call.
 */
#include "tool/mapi_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string printedReport(HRESULT result, const char* label) {
    lastResult = result;
    testing::internal::CaptureStdout();
    reportMapiError(label);
    return testing::internal::GetCapturedStdout();
}

// Success and warning codes have the top bit clear and print nothing.
TEST(MapiReportTest, PrintsLabelAndResultTextWithoutALineEndOnlyForFailures) {
    const struct {
        HRESULT result;
        const char* printed;
    } cases[] = {
        {S_OK, ""},
        {MAPI_W_ERRORS_RETURNED, ""},
        {MAPI_E_LOGON_FAILED, "MAPILogonEx MAPI_E_LOGON_FAILED(80040111)"},
        {MAPI_E_NOT_FOUND, "MAPILogonEx MAPI_E_NOT_FOUND(8004010F)"},
        {static_cast<HRESULT>(0x800B0001), "MAPILogonEx Please see MSDN Documentation for MAPI error (800B0001)"},
    };
    for (const auto& c : cases) EXPECT_EQ(printedReport(c.result, "MAPILogonEx"), c.printed) << std::hex << c.result;
}

TEST(MapiReportTest, CutsAnOverlongLabelToTheBuffer) {
    std::string label(400, 'L');
    // The label alone fills the 255 characters, so no result text follows it.
    EXPECT_EQ(printedReport(MAPI_E_CALL_FAILED, label.c_str()), std::string(255, 'L'));
}

}  // namespace
