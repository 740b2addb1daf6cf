/*
 * Resolves a delimiter-separated path to a MAPI folder's entry identifier, and opens the folder
 * when asked. The first token is tried as a well-known root if it begins with '@'; the names after
 * it are followed one level at a time, each looked up in its parent's hierarchy table. Identifiers
 * move between the steps in buffers held by MapiBuffer, and the outputs are cleared before the
 * work starts, so a failure leaves them empty. STORE_NOT_FOUND from the root lookup is the signal
 * to fall back to plain folder names.
 */
#include "mapihelpers/folder_paths.h"

#include <cstring>

#include "common/ascii_case.h"
#include "common/mapi_owners.h"
#include "mapihelpers/entry_id_copy.h"
#include "mapihelpers/store_helpers.h"
#include "mapihelpers/tokens.h"

// sizeof counts the closing NUL, so "@PR_VIEWS_ENTRYID" has size 18, and findWellKnownFolder
// counts the same way. Each property is PT_BINARY, which HrWellKnownFolderId relies on when it
// reads Value.bin. The inbox has no row, as its folder comes from GetReceiveFolder.
const WellKnownFolder wellKnownFolders[wellKnownFolderCount] = {
    {sizeof("@PR_IPM_SUBTREE_ENTRYID"), "@PR_IPM_SUBTREE_ENTRYID", PROP_TAG(PT_BINARY, 0x35E0)},
    {sizeof("@PR_IPM_OUTBOX_ENTRYID"), "@PR_IPM_OUTBOX_ENTRYID", PROP_TAG(PT_BINARY, 0x35E2)},
    {sizeof("@PR_IPM_WASTEBASKET_ENTRYID"), "@PR_IPM_WASTEBASKET_ENTRYID", PROP_TAG(PT_BINARY, 0x35E3)},
    {sizeof("@PR_IPM_SENTMAIL_ENTRYID"), "@PR_IPM_SENTMAIL_ENTRYID", PROP_TAG(PT_BINARY, 0x35E4)},
    {sizeof("@PR_IPM_PUBLIC_FOLDERS_ENTRYID"), "@PR_IPM_PUBLIC_FOLDERS_ENTRYID", PROP_TAG(PT_BINARY, 0x6631)},
    {sizeof("@PR_IPM_FAVORITES_ENTRYID"), "@PR_IPM_FAVORITES_ENTRYID", PROP_TAG(PT_BINARY, 0x6630)},
    {sizeof("@PR_NON_IPM_SUBTREE_ENTRYID"), "@PR_NON_IPM_SUBTREE_ENTRYID", PROP_TAG(PT_BINARY, 0x6620)},
    {sizeof("@PR_GW_MTSIN_ENTRYID"), "@PR_GW_MTSIN_ENTRYID", PROP_TAG(PT_BINARY, 0x6628)},
    {sizeof("@PR_GW_MTSOUT_ENTRYID"), "@PR_GW_MTSOUT_ENTRYID", PROP_TAG(PT_BINARY, 0x6629)},
    {sizeof("@PR_VIEWS_ENTRYID"), "@PR_VIEWS_ENTRYID", PROP_TAG(PT_BINARY, 0x35E5)},
    {sizeof("@PR_DEFAULT_VIEW_ENTRYID"), "@PR_DEFAULT_VIEW_ENTRYID", PROP_TAG(PT_BINARY, 0x3616)},
    {sizeof("@PR_COMMON_VIEWS_ENTRYID"), "@PR_COMMON_VIEWS_ENTRYID", PROP_TAG(PT_BINARY, 0x35E6)},
    {sizeof("@PR_FINDER_ENTRYID"), "@PR_FINDER_ENTRYID", PROP_TAG(PT_BINARY, 0x35E7)},
    {sizeof("@PR_HEADER_FOLDER_ENTRYID"), "@PR_HEADER_FOLDER_ENTRYID", PROP_TAG(PT_BINARY, 0x3E0A)},
    {sizeof("@PR_SCHEDULE_FOLDER_ENTRYID"), "@PR_SCHEDULE_FOLDER_ENTRYID", PROP_TAG(PT_BINARY, 0x661E)},
    {sizeof("@PR_IPM_DAF_ENTRYID"), "@PR_IPM_DAF_ENTRYID", PROP_TAG(PT_BINARY, 0x661F)},
    {sizeof("@PR_EFORMS_REGISTRY_ENTRYID"), "@PR_EFORMS_REGISTRY_ENTRYID", PROP_TAG(PT_BINARY, 0x6621)},
    {sizeof("@PR_SPLUS_FREE_BUSY_ENTRYID"), "@PR_SPLUS_FREE_BUSY_ENTRYID", PROP_TAG(PT_BINARY, 0x6622)},
    {sizeof("@PR_OFFLINE_ADDRBOOK_ENTRYID"), "@PR_OFFLINE_ADDRBOOK_ENTRYID", PROP_TAG(PT_BINARY, 0x6623)},
    {sizeof("@PR_EFORMS_FOR_LOCALE_ENTRYID"), "@PR_EFORMS_FOR_LOCALE_ENTRYID", PROP_TAG(PT_BINARY, 0x6624)},
    {sizeof("@PR_FREE_BUSY_FOR_LOCAL_SITE_ENTRYID"), "@PR_FREE_BUSY_FOR_LOCAL_SITE_ENTRYID",
     PROP_TAG(PT_BINARY, 0x6625)},
    {sizeof("@PR_ADDRBOOK_FOR_LOCAL_SITE_ENTRYID"), "@PR_ADDRBOOK_FOR_LOCAL_SITE_ENTRYID",
     PROP_TAG(PT_BINARY, 0x6626)},
};

namespace {

// The root token is copied into a buffer of this size; a longer one is no
// well-known root (the longest is 36 characters).
constexpr size_t rootTokenSize = 261;

// HrChildFolderId reads the columns by position, so the name stays first and the identifier
// second.
SizedSPropTagArray(2, childFolderColumns) = {2, {PR_DISPLAY_NAME, PR_ENTRYID}};

// The loop tests for NUL itself, so that a NUL delimiter cannot carry the cursor past the end of
// the path.
const char* skipDelimiters(const char* cursor, char delimiter) {
    while (*cursor && *cursor == delimiter) ++cursor;
    return cursor;
}

const WellKnownFolder* findWellKnownFolder(LPCSTR rootName) {
    ULONG nameSize = static_cast<ULONG>(std::strlen(rootName) + 1);
    for (const WellKnownFolder& row : wellKnownFolders) {
        if (row.nameSize == nameSize && equalsIgnoringAsciiCase(row.name, rootName)) return &row;
    }
    return nullptr;
}

}  // namespace

HRESULT HrMAPIOpenFolderEx(LPMDB store, char delimiter, LPCSTR path, LPMAPIFOLDER* folder) {
    if (!folder) return E_INVALIDARG;
    *folder = nullptr;

    ULONG entryIdSize = 0;
    MapiBuffer<ENTRYID> entryId;
    HRESULT result = HrFolderPathId(store, delimiter, path, &entryIdSize, entryId.put());
    if (FAILED(result)) return result;

    ULONG objectType = 0;
    MapiObject<IMAPIFolder> opened;
    // An empty identifier, as HrFolderPathId gives for "", opens the store's root folder.
    // HrFolderPathId has already refused a null store.
    if (FAILED(store->OpenEntry(entryIdSize, entryId.get(), nullptr, MAPI_BEST_ACCESS | MAPI_DEFERRED_ERRORS,
                                &objectType, opened.putUnknown())))
        return E_FAIL;
    if (objectType != MAPI_FOLDER) return E_FAIL;
    *folder = opened.release();
    // Hands on the path lookup's own success code, which need not be S_OK.
    return result;
}

// With '/', the path "/@PR_IPM_SUBTREE_ENTRYID/Work/Plans" skips the first slash, resolves the
// root token, opens that folder and leaves "Work/Plans" to HrSubfolderPathId. A path of only
// delimiters returns S_OK with no identifier.
HRESULT HrFolderPathId(LPMDB store, char delimiter, LPCSTR path, ULONG* count, LPENTRYID* entryId) {
    if (!count || !entryId) return E_INVALIDARG;
    *count = 0;
    *entryId = nullptr;
    if (!store) return E_FAIL;
    if (!path) path = "";

    HRESULT result = S_OK;
    ULONG rootIdSize = 0;
    MapiBuffer<ENTRYID> rootId;
    const char* rest = skipDelimiters(path, delimiter);
    if (*rest == '@') {
        const char* tokenEnd = rest;
        while (*tokenEnd && *tokenEnd != delimiter) ++tokenEnd;
        size_t tokenLength = static_cast<size_t>(tokenEnd - rest);

        // Preset so that a token too long for the buffer is treated as an unknown root. A token of
        // 260 characters still fits with its NUL; one of 261 does not.
        result = STORE_NOT_FOUND;
        if (tokenLength < rootTokenSize) {
            char rootToken[rootTokenSize];
            std::memcpy(rootToken, rest, tokenLength);
            rootToken[tokenLength] = '\0';
            result = HrWellKnownFolderId(store, rootToken, &rootIdSize, rootId.put());
        }
        if (result == STORE_NOT_FOUND) {
            // Not a root after all: the token names the first folder below the store's root.
            result = S_OK;
            rest = path;
        } else if (FAILED(result)) {
            // Any other failure, such as MAPI_E_NOT_FOUND for a property the store lacks, ends the
            // lookup without trying the token as a folder name.
            return result;
        } else {
            rest = skipDelimiters(tokenEnd, delimiter);
            if (!*rest) {
                *count = rootIdSize;
                *entryId = rootId.release();
                return result;
            }
        }
    }
    if (!*rest) return result;

    ULONG objectType = 0;
    MapiObject<IMAPIFolder> startFolder;
    // Without a root the identifier is still empty, which opens the store's root folder.
    HRESULT opened = store->OpenEntry(rootIdSize, rootId.get(), nullptr, MAPI_BEST_ACCESS | MAPI_DEFERRED_ERRORS,
                                      &objectType, startFolder.putUnknown());
    if (FAILED(opened)) return opened;
    if (objectType != MAPI_FOLDER) return E_FAIL;
    rootId.reset();

    return HrSubfolderPathId(startFolder.get(), delimiter, rest, count, entryId);
}

HRESULT HrWellKnownFolderId(LPMDB store, LPCSTR rootName, ULONG* count, LPENTRYID* entryId) {
    if (!count || !entryId) return E_INVALIDARG;
    *count = 0;
    *entryId = nullptr;
    if (!store) return E_FAIL;
    if (!rootName) return STORE_NOT_FOUND;

    if (equalsIgnoringAsciiCase(rootName, inboxRootName)) {
        ULONG receiveIdSize = 0;
        MapiBuffer<ENTRYID> receiveId;
        HRESULT result = store->GetReceiveFolder(nullptr, 0, &receiveIdSize, receiveId.put(), nullptr);
        // Reported like an unknown root, so HrFolderPathId goes on to try the token as a folder
        // name.
        if (result == MAPI_E_NOT_FOUND) return STORE_NOT_FOUND;
        if (FAILED(result)) return E_FAIL;
        *count = receiveIdSize;
        *entryId = receiveId.release();
        return result;
    }

    const WellKnownFolder* root = findWellKnownFolder(rootName);
    if (!root) return STORE_NOT_FOUND;

    SizedSPropTagArray(1, rootTag) = {1, {root->propTag}};
    ULONG valueCount = 0;
    MapiBuffer<SPropValue> values;
    HRESULT result = store->GetProps(reinterpret_cast<LPSPropTagArray>(&rootTag), 0, &valueCount, values.put());
    if (FAILED(result)) return E_FAIL;
    if (!values || valueCount < 1) return E_FAIL;
    // This is a success code, so FAILED lets it through; the error sits in the value itself, typed
    // PT_ERROR.
    if (result == MAPI_W_ERRORS_RETURNED) {
        bool isMissing = PROP_TYPE(values->ulPropTag) == PT_ERROR && values->Value.err == MAPI_E_NOT_FOUND;
        return isMissing ? MAPI_E_NOT_FOUND : E_FAIL;
    }
    // The tag includes the type, so a match also proves that Value.bin is the member to read.
    if (values->ulPropTag != root->propTag) return E_FAIL;
    return HrCopyEntryId(values->Value.bin, count, entryId);
}

// Walks down one name at a time. For "A/B/C" with '/', it looks up three names but opens only A
// and B, since the last folder needs just its identifier. No names at all gives S_OK with count 0.
HRESULT HrSubfolderPathId(LPMAPIFOLDER folder, char delimiter, LPCSTR path, ULONG* count, LPENTRYID* entryId) {
    if (!count || !entryId) return E_INVALIDARG;
    *count = 0;
    *entryId = nullptr;

    const char delimiters[2] = {delimiter, '\0'};
    ULONG tokenCount = 0;
    MapiBuffer<LPSTR> names;
    HRESULT result = HrStrTokAll(path, delimiters, &tokenCount, names.put());
    if (FAILED(result)) return result;

    LPMAPIFOLDER current = folder;
    MapiObject<IMAPIFolder> opened;  // the folders this function opens, never the caller's
    ULONG childIdSize = 0;
    MapiBuffer<ENTRYID> childId;
    for (ULONG index = 0; index < tokenCount; ++index) {
        childId.reset();
        childIdSize = 0;
        result = HrChildFolderId(current, names.get()[index], &childIdSize, childId.put());
        if (FAILED(result)) return result;
        if (index + 1 == tokenCount) break;

        ULONG objectType = 0;
        MapiObject<IMAPIFolder> child;
        if (FAILED(current->OpenEntry(childIdSize, childId.get(), nullptr, MAPI_DEFERRED_ERRORS, &objectType,
                                      child.putUnknown())))
            return E_FAIL;
        if (objectType != MAPI_FOLDER) return E_FAIL;
        // Replaces the parent only now, because current may point at it until the child has been
        // opened.
        opened = std::move(child);
        current = opened.get();
    }
    *count = childIdSize;
    *entryId = childId.release();
    return S_OK;
}

HRESULT HrChildFolderId(LPMAPIFOLDER folder, LPCSTR name, ULONG* count, LPENTRYID* entryId) {
    if (!count || !entryId || !folder) return E_INVALIDARG;
    *count = 0;
    *entryId = nullptr;

    MapiObject<IMAPITable> hierarchyTable;
    if (FAILED(folder->GetHierarchyTable(MAPI_DEFERRED_ERRORS, hierarchyTable.put()))) return E_FAIL;
    RowSet rows;
    HRESULT result = HrQueryAllRows(hierarchyTable.get(), reinterpret_cast<LPSPropTagArray>(&childFolderColumns),
                                    nullptr, nullptr, 0, rows.put());
    if (result == MAPI_E_NOT_FOUND) return STORE_NOT_FOUND;
    if (FAILED(result)) return E_FAIL;

    for (ULONG index = 0; index < rows.count(); ++index) {
        const SRow& row = rows[index];
        // A row whose name could not be read carries an error tag in that column and is passed
        // over.
        if (row.cValues < 2 || row.lpProps[0].ulPropTag != PR_DISPLAY_NAME) continue;
        if (!equalsIgnoringAsciiCase(row.lpProps[0].Value.lpszA, name)) continue;
        // The first match decides, even when a later folder with the same name has an identifier.
        if (row.lpProps[1].ulPropTag != PR_ENTRYID) return E_FAIL;
        // The row's bytes go away with rows, so the caller needs a copy.
        return HrCopyEntryId(row.lpProps[1].Value.bin, count, entryId);
    }
    return STORE_NOT_FOUND;
}
