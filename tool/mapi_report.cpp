/*
 * Keeps the latest MAPI result in one global, from which both the report and the go-on answer are
 * taken.
 */
#include "tool/mapi_report.h"

#include <cstdio>

#include "common/mapi_result_text.h"

HRESULT lastResult = S_OK;

void reportMapiError(const char* label) {
    if (!FAILED(lastResult)) return;
    std::printf("%s", mapiFailureText(label, lastResult).c_str());
}

bool succeeded(HRESULT result, const char* label) {
    lastResult = result;
    reportMapiError(label);
    return !FAILED(lastResult);
}
