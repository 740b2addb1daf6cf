/*
 * Finds a session's default message store, or opens the first store of a given provider, through
 * the session's table of stores. The first search reads the rows and looks for the default flag
 * itself; the second lets a restriction pick them. Both give STORE_NOT_FOUND when the table yields
 * no row.
 */
#include "mapihelpers/store_helpers.h"

#include "common/mapi_owners.h"
#include "mapihelpers/entry_id_copy.h"

namespace {

// isDefaultStoreRow and its caller read these by position, flag first and identifier second.
SizedSPropTagArray(2, defaultStoreColumns) = {2, {PR_DEFAULT_STORE, PR_ENTRYID}};
SizedSPropTagArray(1, entryIdColumn) = {1, {PR_ENTRYID}};

bool isDefaultStoreRow(const SRow& row) {
    return row.cValues >= 2 && row.lpProps[0].ulPropTag == PR_DEFAULT_STORE && row.lpProps[0].Value.b == 1;
}

}  // namespace

HRESULT HrMAPIFindDefaultMsgStore(LPMAPISESSION session, ULONG* entryIdSize, LPENTRYID* entryId) {
    if (!entryIdSize || !entryId) return E_INVALIDARG;
    *entryIdSize = 0;
    *entryId = nullptr;
    if (!session) return E_FAIL;

    MapiObject<IMAPITable> storesTable;
    if (FAILED(session->GetMsgStoresTable(0, storesTable.put()))) return E_FAIL;
    // The count becomes the QueryRows limit, so that one call can ask for the whole table.
    ULONG rowCount = 0;
    if (FAILED(storesTable->GetRowCount(0, &rowCount))) return E_FAIL;
    if (FAILED(storesTable->SetColumns(reinterpret_cast<LPSPropTagArray>(&defaultStoreColumns), 0))) return E_FAIL;
    if (FAILED(storesTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr))) return E_FAIL;
    // QueryRows refuses a count of zero, and an empty table holds no store.
    if (rowCount == 0) return STORE_NOT_FOUND;
    RowSet rows;
    if (FAILED(storesTable->QueryRows(static_cast<LONG>(rowCount), 0, rows.put()))) return E_FAIL;
    if (!rows) return E_FAIL;
    if (rows.count() == 0) return STORE_NOT_FOUND;

    for (ULONG index = 0; index < rows.count(); ++index) {
        if (!isDefaultStoreRow(rows[index])) continue;
        const SPropValue& storeEntryId = rows[index].lpProps[1];
        // A default store without an entry identifier cannot be opened.
        if (storeEntryId.ulPropTag != PR_ENTRYID) return E_FAIL;
        return HrCopyEntryId(storeEntryId.Value.bin, entryIdSize, entryId);
    }
    // There are stores but none is marked as the default, which is told apart from an empty
    // table's STORE_NOT_FOUND.
    return E_FAIL;
}

HRESULT HrOpenExchangePrivateStore(LPMAPISESSION session, const MAPIUID* providerUid, LPMDB* store) {
    if (!store || !providerUid) return E_INVALIDARG;
    *store = nullptr;
    if (!session) return E_FAIL;

    MapiObject<IMAPITable> storesTable;
    if (FAILED(session->GetMsgStoresTable(0, storesTable.put()))) return E_FAIL;

    SPropValue provider{};
    provider.ulPropTag = PR_MDB_PROVIDER;
    provider.Value.bin.cb = sizeof(MAPIUID);
    // The const_cast is needed because the binary value takes a non-const pointer; the restriction
    // only compares against the bytes.
    provider.Value.bin.lpb = const_cast<LPBYTE>(providerUid->ab);
    // The restriction points at provider, so both have to live until HrQueryAllRows returns.
    SRestriction byProvider{};
    byProvider.rt = RES_PROPERTY;
    byProvider.res.resProperty.relop = RELOP_EQ;
    byProvider.res.resProperty.ulPropTag = PR_MDB_PROVIDER;
    byProvider.res.resProperty.lpProp = &provider;

    RowSet rows;
    HRESULT result = HrQueryAllRows(storesTable.get(), reinterpret_cast<LPSPropTagArray>(&entryIdColumn),
                                    &byProvider, nullptr, 0, rows.put());
    if (result == MAPI_E_NOT_FOUND) return STORE_NOT_FOUND;
    if (FAILED(result)) return E_FAIL;
    if (rows.count() == 0) return STORE_NOT_FOUND;

    // When several stores have this provider, the first row is taken.
    const SRow& first = rows[0];
    if (first.cValues != 1 || first.lpProps[0].ulPropTag != PR_ENTRYID) return E_FAIL;
    MapiObject<IMsgStore> opened;
    // The identifier still lies in rows, so the store has to be opened before they are freed.
    if (FAILED(session->OpenMsgStore(0, first.lpProps[0].Value.bin.cb,
                                     reinterpret_cast<LPENTRYID>(first.lpProps[0].Value.bin.lpb), nullptr,
                                     MAPI_BEST_ACCESS, opened.put())))
        return E_FAIL;
    *store = opened.release();
    return S_OK;
}
