#include "tool/mapi_report.h"

#include <cstdio>
#include <string>

#include "common/mapi_result_text.h"

HRESULT lastResult = S_OK;

void reportMapiError(const char* label) {
    if (!FAILED(lastResult)) return;
    // The result text comes in its own 256-byte buffer; the detail is cut to
    // fit another.
    std::string resultText = mapiResultText(lastResult);
    char detailText[256];
    std::snprintf(detailText, sizeof detailText, "%s %s", label, resultText.c_str());
    std::printf("%s", detailText);
}
