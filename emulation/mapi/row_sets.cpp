// HrQueryAllRows and FreeProws: a row set is an SRowSet buffer plus one MAPI
// buffer per row's value array.
#include <vector>

#include "emulation/core/call_log.h"
#include "emulation/core/faults.h"

namespace {

// Rows taken from the table per QueryRows call when the caller sets no limit.
constexpr LONG kRowsPerQuery = 500;

// For the error paths only, while the value arrays still belong to the vector and no caller has
// seen them.
void freeRows(std::vector<SRow>& rows) {
    for (SRow& row : rows) MAPIFreeBuffer(row.lpProps);
    rows.clear();
}

}  // namespace

extern "C" {

void WINAPI FreeProws(LPSRowSet lpRows) {
    mapiemu::noteCall("FreeProws");
    if (!lpRows) return;
    // The value arrays are separate buffers, so they go before the set that holds the pointers to
    // them.
    for (ULONG i = 0; i < lpRows->cRows; ++i) MAPIFreeBuffer(lpRows->aRow[i].lpProps);
    MAPIFreeBuffer(lpRows);
}

HRESULT WINAPI HrQueryAllRows(LPMAPITABLE lpTable, LPSPropTagArray lpPropTags, LPSRestriction lpRestriction,
                              LPSSortOrderSet lpSortOrderSet, LONG crowsMax, LPSRowSet* lppRows) {
    // A planned failure ends the call before the arguments are looked at. Any other planned result
    // is kept and returned at the end.
    HRESULT planned = mapiemu::plannedFault("HrQueryAllRows");
    if (FAILED(planned)) return planned;
    if (!lpTable || !lppRows || crowsMax < 0) return MAPI_E_INVALID_PARAMETER;
    *lppRows = nullptr;

    HRESULT result = S_OK;
    // TBL_BATCH lets the table put the work off until the rows are needed, so columns, restriction
    // and sort order can be applied together.
    if (lpPropTags && FAILED(result = lpTable->SetColumns(lpPropTags, TBL_BATCH))) return result;
    if (lpRestriction && FAILED(result = lpTable->Restrict(lpRestriction, TBL_BATCH))) return result;
    if (lpSortOrderSet && FAILED(result = lpTable->SortTable(lpSortOrderSet, TBL_BATCH))) return result;
    // The caller may have moved the table's position, and "all rows" has to start from the first.
    if (FAILED(result = lpTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr))) return result;

    std::vector<SRow> rows;
    for (;;) {
        LPSRowSet batch = nullptr;
        // A limit of 0 means none, and the rows then come in batches of 500.
        result = lpTable->QueryRows(crowsMax ? crowsMax : kRowsPerQuery, 0, &batch);
        if (FAILED(result)) {
            freeRows(rows);
            return result;
        }
        ULONG fetched = batch ? batch->cRows : 0;
        // Copies the SRow structures only; the value arrays they point to stay where they are.
        for (ULONG i = 0; i < fetched; ++i) rows.push_back(batch->aRow[i]);
        // The value arrays now belong to `rows`; only the set goes.
        MAPIFreeBuffer(batch);
        if (fetched == 0) break;
        // With a limit of 10 and a table of 12 rows, the first batch brings 10, which is allowed,
        // and the second brings 2, so 12 exceeds the limit. With exactly 10 rows the second batch
        // is empty and the loop ends normally.
        if (crowsMax && rows.size() > static_cast<size_t>(crowsMax)) {
            freeRows(rows);
            return MAPI_E_TABLE_TOO_BIG;
        }
    }

    void* buffer = nullptr;
    ULONG count = static_cast<ULONG>(rows.size());
    // An empty result is still a real row set with cRows 0, allocated with room for one row.
    if (FAILED(result = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(count ? count : 1)), &buffer))) {
        freeRows(rows);
        return result;
    }
    auto* rowSet = static_cast<LPSRowSet>(buffer);
    rowSet->cRows = count;
    // The value arrays change owner here, and the caller releases them together with the set
    // through FreeProws.
    for (ULONG i = 0; i < count; ++i) rowSet->aRow[i] = rows[i];
    *lppRows = rowSet;
    return planned;
}

}  // extern "C"
