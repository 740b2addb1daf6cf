// A MAPI session whose store table is a fixed set of rows, and a store that
// has a root folder of given children and answers little else: enough for the
// store helpers and the start of a folder path, nothing more.
#pragma once

#include <string>
#include <vector>

#include "emulation/core/table.h"
#include "tests/mapihelpers/fake_folder.h"
#include "tests/support/fake_prop_object.h"

namespace fakes {

// Stands in for a MAPI session and the message store it opens. The session builds its stores table
// from the rows given to the constructor, OpenMsgStore hands out a new FakeStore, and that store's
// OpenEntry leads on to a FakeFolder. Public fields steer and observe this: a test sets results
// and root children before the call they affect, and reads the recorded arguments after it.
class FakeStore : public FakePropObject<IMsgStore> {
public:
    HRESULT Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT Unadvise(ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT CompareEntryIDs(ULONG, LPENTRYID, ULONG, LPENTRYID, ULONG, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    // The empty entry identifier opens the store's root folder.
    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID, LPCIID, ULONG, ULONG* objectType, LPUNKNOWN* opened) override {
        // The size alone decides. Even the identifier of an existing child is not found here;
        // children are reached through the root folder.
        if (cbEntryID != 0) return MAPI_E_NOT_FOUND;
        *objectType = MAPI_FOLDER;
        *opened = reinterpret_cast<LPUNKNOWN>(static_cast<IMAPIFolder*>(new FakeFolder(rootFolderChildren)));
        return S_OK;
    }
    HRESULT SetReceiveFolder(LPTSTR, ULONG, ULONG, LPENTRYID) override { return MAPI_E_NO_SUPPORT; }
    HRESULT GetReceiveFolder(LPTSTR, ULONG, ULONG*, LPENTRYID*, LPTSTR*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT GetReceiveFolderTable(ULONG, LPMAPITABLE*) override { return MAPI_E_NO_SUPPORT; }
    // Records the incoming flags even when logoffResult is a failure, and writes nothing back
    // through the pointer.
    HRESULT StoreLogoff(ULONG* flags) override {
        logoffFlags = *flags;
        return logoffResult;
    }
    HRESULT AbortSubmit(ULONG, LPENTRYID, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT GetOutgoingQueue(ULONG, LPMAPITABLE*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT SetLockState(LPMESSAGE, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT FinishedMsg(ULONG, ULONG, LPENTRYID) override { return MAPI_E_NO_SUPPORT; }
    HRESULT NotifyNewMail(LPNOTIFICATION) override { return MAPI_E_NO_SUPPORT; }

    // Copied into the root folder at each OpenEntry, so a change made later shows only in folders
    // opened after it.
    std::vector<FakeFolder::Child> rootFolderChildren;
    HRESULT logoffResult = S_OK;
    ULONG logoffFlags = 0;

protected:
    bool supportsInterface(REFIID riid) const override { return mapiemu::sameIid(riid, IID_IMsgStore); }
};

// The store table's rows are given; OpenMsgStore records what it was asked
// and hands out a FakeStore unless told to fail.
class FakeSession : public mapiemu::ComObject<IMAPISession> {
public:
    // The rows are kept for the life of the session, and each request for the table builds a new
    // one from them.
    explicit FakeSession(std::vector<mapiemu::PropertyBag> storeRows) : storeRows_(std::move(storeRows)) {}

    HRESULT GetLastError(HRESULT, ULONG, LPMAPIERROR*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT GetMsgStoresTable(ULONG, LPMAPITABLE* table) override {
        // On failure the caller's table pointer is left as it was, so callers must not rely on it
        // being cleared.
        if (FAILED(storesTableResult)) return storesTableResult;
        *table = mapiemu::Table::fromRows(storeRows_, {PR_ENTRYID, PR_DISPLAY_NAME, PR_DEFAULT_STORE, PR_MDB_PROVIDER});
        return S_OK;
    }
    HRESULT OpenMsgStore(ULONG_PTR, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags,
                         LPMDB* store) override {
        // Identifier and flags are recorded before openResult is looked at, so a test can check
        // what was asked for even when the open is told to fail. The bytes are copied, because the
        // caller may free its buffer after the call.
        openedEntryId.assign(reinterpret_cast<const char*>(lpEntryID), cbEntryID);
        openFlags = ulFlags;
        // A refused open creates no store and leaves the output pointer untouched.
        if (FAILED(openResult)) return openResult;
        *store = new FakeStore;
        // Each successful call makes a separate store with default fields: no root children, and a
        // logoff that returns S_OK. The caller has to release it.
        return S_OK;
    }
    HRESULT OpenAddressBook(ULONG_PTR, LPCIID, ULONG, LPADRBOOK*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT OpenProfileSection(LPMAPIUID, LPCIID, ULONG, LPPROFSECT*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT GetStatusTable(ULONG, LPMAPITABLE*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT OpenEntry(ULONG, LPENTRYID, LPCIID, ULONG, ULONG*, LPUNKNOWN*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT CompareEntryIDs(ULONG, LPENTRYID, ULONG, LPENTRYID, ULONG, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT Unadvise(ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT MessageOptions(ULONG_PTR, ULONG, LPTSTR, LPMESSAGE) override { return MAPI_E_NO_SUPPORT; }
    HRESULT QueryDefaultMessageOpt(LPTSTR, ULONG, ULONG*, LPSPropValue*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT EnumAdrTypes(ULONG, ULONG*, LPTSTR**) override { return MAPI_E_NO_SUPPORT; }
    HRESULT QueryIdentity(ULONG*, LPENTRYID*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT Logoff(ULONG_PTR, ULONG, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT SetDefaultStore(ULONG, ULONG, LPENTRYID) override { return MAPI_E_NO_SUPPORT; }
    HRESULT AdminServices(ULONG, LPSERVICEADMIN*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT ShowForm(ULONG_PTR, LPMDB, LPMAPIFOLDER, LPCIID, ULONG, LPMESSAGE, ULONG, ULONG, ULONG, ULONG,
                     LPSTR) override {
        return MAPI_E_NO_SUPPORT;
    }
    HRESULT PrepareForm(LPCIID, LPMESSAGE, ULONG*) override { return MAPI_E_NO_SUPPORT; }

    // Only failure codes take effect. With S_FALSE, for example, FAILED is false, so the table is
    // still handed out and the call returns S_OK.
    HRESULT storesTableResult = S_OK;
    // Tested with FAILED as well, so a success code other than S_OK has no effect.
    HRESULT openResult = S_OK;
    std::string openedEntryId;  // empty until OpenMsgStore is called
    // Holds the flags of the latest OpenMsgStore call, overwritten each time.
    ULONG openFlags = 0;

protected:
    // A query for a base interface such as IMAPIProp is not accepted here; only the session's own
    // identifier matches.
    bool supportsInterface(REFIID riid) const override { return mapiemu::sameIid(riid, IID_IMAPISession); }

private:
    std::vector<mapiemu::PropertyBag> storeRows_;
};

}  // namespace fakes
