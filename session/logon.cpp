// Logon: the profile's MAPI session, the default store, the Exchange private
// store, the Sent Items identifier and the Outbox.
#include "common/ascii_case.h"
#include "mapihelpers/store_helpers.h"
#include "session/mapi_session.h"

namespace {

// PR_MDB_PROVIDER of the Microsoft Exchange private store.
const MAPIUID exchangePrivateStoreProvider = {
    {0x54, 0x94, 0xA1, 0xC0, 0x29, 0x7F, 0x10, 0x1B, 0xA5, 0x87, 0x08, 0x00, 0x2B, 0x2A, 0x25, 0x17}};

}  // namespace

// A snapshot, the Inbox and an open message belong to the mailbox they came
// from; kept past a logon, an index would reach into a mailbox the caller has
// left (a delete there is a hard delete).
void MapiSession::dropPreviousMailbox() {
    bool hadMailbox = mapiSession || mailboxView != NoView;
    openMessage.reset();
    inboxRows.reset();
    inbox.reset();
    messageCount = 0;
    unreadCount = 0;
    if (hadMailbox) mailboxView = ReplacedView;
}

void MapiSession::logon(const char* profileName) {
    dropPreviousMailbox();
    checkState(Requirement::RequireInitialized, "logon");

    bool isListed = false;
    for (int index = 0; index < profileCount && !isListed; ++index)
        isListed = equalsIgnoringAsciiCase(getProfile(index), profileName);
    if (!isListed) fail(kProfileNotExisting, profileName);

    // From here the fields of an earlier logon are being replaced; until this
    // one completes the session has no usable mailbox.
    loggedOn = 0;
    // The caller's text, not the listed name it matched: MAPI finds the
    // profile without regard to letter case itself.
    check(MAPILogonEx(0, const_cast<LPTSTR>(profileName), nullptr, MAPI_NEW_SESSION | MAPI_EXTENDED, mapiSession.put()),
          "MAPILogonEx", kLogonFailed);

    openDefaultStore();
    openPrivateStore();
    loggedOn = 1;
}

void MapiSession::openDefaultStore() {
    check(HrMAPIFindDefaultMsgStore(mapiSession.get(), &defaultStoreEntryIdSize, defaultStoreEntryId.put()),
          "HrMAPIFindDefaultMsgStore", kLogonFailed);

    check(mapiSession->OpenMsgStore(0, defaultStoreEntryIdSize, defaultStoreEntryId.get(), nullptr,
                                    MDB_WRITE | MAPI_DEFERRED_ERRORS, defaultStore.put()),
          "OpenMsgStore", kLogonFailed);
}

void MapiSession::openPrivateStore() {
    check(HrOpenExchangePrivateStore(mapiSession.get(), &exchangePrivateStoreProvider, privateStore.put()),
          "HrOpenExchangePrivateStore", kCreateMessageFailed);

    check(HrGetOneProp(defaultStore.get(), PR_IPM_SENTMAIL_ENTRYID, sentMailEntryId.put()), "HrGetOneProp",
          kCreateMessageFailed);

    check(privateStore->GetProps(nullptr, 0, &privateStorePropCount, privateStoreProps.put()), "GetProps",
          kCreateMessageFailed);

    const SPropValue* outboxEntryId = nullptr;
    for (ULONG index = 0; index < privateStorePropCount && !outboxEntryId; ++index) {
        if (privateStoreProps.get()[index].ulPropTag == PR_IPM_OUTBOX_ENTRYID)
            outboxEntryId = &privateStoreProps.get()[index];
    }
    if (!outboxEntryId) fail(kCreateMessageFailed, "GetProps: the private store has no PR_IPM_OUTBOX_ENTRYID");

    // The rows are not needed; a status table that cannot be read fails the logon.
    MapiObject<IMAPITable> statusTable;
    check(mapiSession->GetStatusTable(0, statusTable.put()), "GetStatusTable", kCreateMessageFailed);
    RowSet statusRows;
    check(HrQueryAllRows(statusTable.get(), nullptr, nullptr, nullptr, 0, statusRows.put()), "HrQueryAllRows",
          kCreateMessageFailed);
    statusRows.reset();
    statusTable.reset();

    ULONG objectType = 0;
    check(
        defaultStore->OpenEntry(outboxEntryId->Value.bin.cb, reinterpret_cast<LPENTRYID>(outboxEntryId->Value.bin.lpb),
                                nullptr, MAPI_MODIFY, &objectType, outbox.putUnknown()),
        "OpenEntry", kCreateMessageFailed);
}
