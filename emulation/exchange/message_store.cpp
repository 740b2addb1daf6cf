/*
 * Answers the calls made on one open message store. Properties are rebuilt from the logon context
 * and store location on each read, while OpenEntry passes the identifier on to openStoreEntry. The
 * fuller methods begin with enter() and, on success, return the code it gave instead of a plain
 * S_OK, so a new method of that kind must keep that result. StoreLogoff sets loggedOff_, and
 * checkLoggedOn then makes property reads, OpenEntry, GetReceiveFolder and another StoreLogoff
 * fail. The Inbox is the receive folder in stores that have one.
 */
#include "emulation/exchange/message_store.h"

#include <cstring>

#include "emulation/core/table.h"
#include "emulation/exchange/store_folders.h"

namespace mapiemu {

namespace {

// StoreLogoff accepts these bits and refuses others; which of them the caller sets makes no
// difference to what it does.
constexpr ULONG kLogoffFlags = LOGOFF_NO_WAIT | LOGOFF_ORDERLY | LOGOFF_PURGE | LOGOFF_ABORT | LOGOFF_QUIET;

}  // namespace

// Holds only what follows from the store and the logon. PR_ACCESS_LEVEL depends on how the store
// was opened, so currentProperties adds it afterwards.
PropertyBag storePropertiesOf(const LogonContext& context, const StoreLocation& store) {
    PropertyBag properties;
    // One identifier serves as entry ID, record key and store entry ID, so the three must stay the
    // same bytes for callers that match one against another.
    std::string entryId = storeEntryIdOf(store);
    properties.set(Property::binary(PR_ENTRYID, entryId));
    properties.set(Property::binary(PR_RECORD_KEY, entryId));
    properties.set(Property::binary(PR_STORE_ENTRYID, entryId));
    properties.set(Property::text(PR_DISPLAY_NAME, context.displayNameOf(store)));
    properties.set(Property::binary(PR_MDB_PROVIDER, providerUidOf(store.kind)));
    properties.set(Property::integer(PR_OBJECT_TYPE, MAPI_STORE));
    properties.set(Property::integer(PR_STORE_SUPPORT_MASK, STORE_ENTRYID_UNIQUE | STORE_MODIFY_OK | STORE_CREATE_OK |
                                                                STORE_ATTACH_OK | STORE_SUBMIT_OK));
    // Each well-known folder the store has, under the property that names it.
    const std::pair<StoreFolder, ULONG> wellKnown[] = {
        {StoreFolder::IpmSubtree, PR_IPM_SUBTREE_ENTRYID},
        {StoreFolder::Outbox, PR_IPM_OUTBOX_ENTRYID},
        {StoreFolder::SentItems, PR_IPM_SENTMAIL_ENTRYID},
        {StoreFolder::DeletedItems, PR_IPM_WASTEBASKET_ENTRYID},
        {StoreFolder::Views, PR_VIEWS_ENTRYID},
        {StoreFolder::CommonViews, PR_COMMON_VIEWS_ENTRYID},
        {StoreFolder::Finder, PR_FINDER_ENTRYID},
        {StoreFolder::PublicFolders, PR_IPM_PUBLIC_FOLDERS_ENTRYID},
        {StoreFolder::NonIpmSubtree, PR_NON_IPM_SUBTREE_ENTRYID},
        {StoreFolder::Favorites, PR_IPM_FAVORITES_ENTRYID},
    };
    // A folder that this kind of store lacks leaves its property out altogether, rather than
    // present with an empty identifier.
    for (const auto& [folder, tag] : wellKnown)
        if (findFolder(store.kind, folder)) properties.set(Property::binary(tag, folderEntryIdOf(store, folder)));
    switch (store.kind) {
        case StoreKind::Private:
            properties.set(Property::text(PR_PROVIDER_DISPLAY, "Microsoft Exchange Message Store"));
            // The owner comes from the logon context, not from the store location. When the
            // context has no mailbox, both owner properties stay absent.
            if (std::optional<MailboxAccount> mailbox = context.mailbox()) {
                properties.set(Property::text(PR_MAILBOX_OWNER_NAME, mailbox->displayName));
                properties.set(Property::binary(PR_MAILBOX_OWNER_ENTRYID,
                                                mailUserEntryIdOf(context.directory().distinguishedNameOf(*mailbox))));
            }
            break;
        case StoreKind::Public:
            properties.set(Property::text(PR_PROVIDER_DISPLAY, "Microsoft Exchange Message Store"));
            break;
        case StoreKind::Personal: properties.set(Property::text(PR_PROVIDER_DISPLAY, "Personal Folders")); break;
    }
    return properties;
}

MessageStore::MessageStore(std::shared_ptr<LogonContext> context, StoreAccess access)
    : PropObject(std::move(context), "IMsgStore"), access_(std::move(access)) {}

bool MessageStore::supportsInterface(REFIID riid) const {
    return sameIid(riid, IID_IMAPIProp) || sameIid(riid, IID_IMsgStore);
}

// The method name only goes into the error text, so the caller can tell which call came after the
// logoff.
HRESULT MessageStore::checkLoggedOn(const char* method) {
    if (!loggedOff_) return S_OK;
    return fail(MAPI_E_END_OF_SESSION, std::string(method) + ": the store was logged off.");
}

HRESULT MessageStore::currentProperties(PropertyBag& properties) {
    HRESULT result = checkLoggedOn("GetProps");
    if (FAILED(result)) return result;
    properties = storePropertiesOf(*context_, access_.store);
    // The value 1 is MAPI_MODIFY; 0 tells the client that the store is open for reading only.
    properties.set(Property::integer(PR_ACCESS_LEVEL, access_.writable ? 1 : 0));
    return S_OK;
}

HRESULT MessageStore::Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG* lpulConnection) {
    // The connection number is zeroed even though the call fails, so a caller that ignores the
    // result does not hold an uninitialised number.
    if (lpulConnection) *lpulConnection = 0;
    return unsupported("Advise");
}

HRESULT MessageStore::Unadvise(ULONG) { return unsupported("Unadvise"); }

HRESULT MessageStore::CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2,
                                      LPENTRYID lpEntryID2, ULONG ulFlags, ULONG* lpulResult) {
    HRESULT planned = enter("CompareEntryIDs");
    if (FAILED(planned)) return planned;
    if (!lpulResult) return fail(MAPI_E_INVALID_PARAMETER, "CompareEntryIDs: no place for the result.");
    if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "CompareEntryIDs: unknown flags.");
    // Both identifiers are parsed first and the parsed entries compared, not the raw bytes. If
    // either does not parse, the call fails instead of reporting that they differ.
    std::optional<StoreEntry> first = parseStoreEntryId(bytesOf(cbEntryID1, lpEntryID1));
    std::optional<StoreEntry> second = parseStoreEntryId(bytesOf(cbEntryID2, lpEntryID2));
    if (!first || !second) return fail(MAPI_E_UNKNOWN_ENTRYID, "CompareEntryIDs: not identifiers of this store.");
    *lpulResult = *first == *second;
    return planned;
}

HRESULT MessageStore::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                                ULONG* lpulObjType, LPUNKNOWN* lppUnk) {
    HRESULT planned = enter("OpenEntry");
    if (FAILED(planned)) return planned;
    HRESULT result = checkLoggedOn("OpenEntry");
    if (FAILED(result)) return result;
    std::string failure;
    // openStoreEntry is a free function without access to this object's fail(), so it hands its
    // explanation back in failure and the error is raised here.
    result = openStoreEntry(context_, access_, cbEntryID, lpEntryID, lpInterface, ulFlags, lpulObjType, lppUnk, failure);
    return FAILED(result) ? fail(result, failure) : planned;
}

HRESULT MessageStore::SetReceiveFolder(LPTSTR, ULONG, ULONG, LPENTRYID) { return unsupported("SetReceiveFolder"); }

HRESULT MessageStore::GetReceiveFolder(LPTSTR lpszMessageClass, ULONG ulFlags, ULONG* lpcbEntryID,
                                       LPENTRYID* lppEntryID, LPTSTR* lppszExplicitClass) {
    HRESULT planned = enter("GetReceiveFolder");
    if (FAILED(planned)) return planned;
    if (!lpcbEntryID || !lppEntryID) return fail(MAPI_E_INVALID_PARAMETER, "GetReceiveFolder: a missing argument.");
    *lpcbEntryID = 0;
    *lppEntryID = nullptr;
    // The outputs are cleared before the flags and the logoff state are checked, so a later
    // failure leaves null pointers and a zero length behind. The class text is optional, hence the
    // test.
    if (lppszExplicitClass) *lppszExplicitClass = nullptr;
    // Tested ahead of the general flag check; otherwise a caller asking for Unicode would get
    // MAPI_E_UNKNOWN_FLAGS and not learn that the character width is the problem.
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetReceiveFolder: this store keeps 8-bit texts.");
    if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "GetReceiveFolder: unknown flags.");
    HRESULT result = checkLoggedOn("GetReceiveFolder");
    if (FAILED(result)) return result;
    if (!findFolder(access_.store.kind, StoreFolder::Inbox))
        return fail(MAPI_E_NOT_FOUND, "GetReceiveFolder: this store receives no messages.");
    // The Inbox receives every class: "" and "IPM" are the entries there.
    std::string messageClass = lpszMessageClass ? lpszMessageClass : "";
    // "IPM.Note" gives "IPM", and a null or empty class gives "". compare() stops at the end of a
    // shorter text, so "IP" simply fails to match. The three letters are returned as the caller
    // wrote them.
    std::string explicitClass = messageClass.compare(0, 3, "IPM") == 0 || messageClass.compare(0, 3, "ipm") == 0
                                    ? messageClass.substr(0, 3)
                                    : std::string();
    result = allocateEntryId(folderEntryIdOf(access_.store, StoreFolder::Inbox), lpcbEntryID, lppEntryID);
    if (FAILED(result)) return fail(result, "GetReceiveFolder: out of memory.");
    if (lppszExplicitClass) {
        void* text = nullptr;
        // The text gets its own MAPI buffer, which the caller releases separately from the entry
        // ID. The extra byte is for the terminating null that memcpy copies along.
        if (FAILED(result = MAPIAllocateBuffer(static_cast<ULONG>(explicitClass.size() + 1), &text))) {
            // The entry ID was already allocated for the caller. It is released and the outputs
            // reset, so a failed call leaves nothing to free.
            MAPIFreeBuffer(*lppEntryID);
            *lppEntryID = nullptr;
            *lpcbEntryID = 0;
            return fail(result, "GetReceiveFolder: out of memory.");
        }
        std::memcpy(text, explicitClass.c_str(), explicitClass.size() + 1);
        *lppszExplicitClass = static_cast<LPTSTR>(text);
    }
    return planned;
}

HRESULT MessageStore::GetReceiveFolderTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = enter("GetReceiveFolderTable");
    if (FAILED(planned)) return planned;
    if (!lppTable) return fail(MAPI_E_INVALID_PARAMETER, "GetReceiveFolderTable: no place for the table.");
    *lppTable = nullptr;
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetReceiveFolderTable: 8-bit texts only.");
    // MAPI_DEFERRED_ERRORS is accepted without effect, because the rows are built before the call
    // returns.
    if (ulFlags & ~MAPI_DEFERRED_ERRORS) return fail(MAPI_E_UNKNOWN_FLAGS, "GetReceiveFolderTable: unknown flags.");
    std::vector<PropertyBag> rows;
    // A store without an Inbox gives an empty table and success, whereas GetReceiveFolder answers
    // MAPI_E_NOT_FOUND for the same store.
    if (findFolder(access_.store.kind, StoreFolder::Inbox))
        for (const char* messageClass : {"", "IPM", "Report.IPM"}) {
            PropertyBag row;
            row.set(Property::binary(PR_ENTRYID, folderEntryIdOf(access_.store, StoreFolder::Inbox)));
            row.set(Property::text(PR_MESSAGE_CLASS, messageClass));
            rows.push_back(std::move(row));
        }
    *lppTable = Table::fromRows(std::move(rows), {PR_ENTRYID, PR_MESSAGE_CLASS});
    return planned;
}

HRESULT MessageStore::StoreLogoff(ULONG* lpulFlags) {
    HRESULT planned = enter("StoreLogoff");
    if (FAILED(planned)) return planned;
    if (!lpulFlags) return fail(MAPI_E_INVALID_PARAMETER, "StoreLogoff: no flags.");
    if (*lpulFlags & ~kLogoffFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "StoreLogoff: unknown flags.");
    HRESULT result = checkLoggedOn("StoreLogoff");
    if (FAILED(result)) return result;
    // Set only after the arguments have passed, so a refused call leaves the store usable. Nothing
    // here resets it: the object stays logged off until it is released.
    loggedOff_ = true;
    // Nothing is ever pending: the transport delivers at once.
    *lpulFlags = 0;
    return planned;
}

HRESULT MessageStore::AbortSubmit(ULONG, LPENTRYID, ULONG) {
    HRESULT planned = enter("AbortSubmit");
    if (FAILED(planned)) return planned;
    return fail(MAPI_E_NOT_IN_QUEUE, "AbortSubmit: submitted messages are delivered at once.");
}

HRESULT MessageStore::GetOutgoingQueue(ULONG, LPMAPITABLE* lppTable) {
    // The table pointer is cleared before failing, so the caller cannot release a stale one.
    if (lppTable) *lppTable = nullptr;
    return unsupported("GetOutgoingQueue");
}

// In MAPI the spooler makes this call and the two below while it works through a queue of outgoing
// or incoming messages.
HRESULT MessageStore::SetLockState(LPMESSAGE, ULONG) { return unsupported("SetLockState"); }

HRESULT MessageStore::FinishedMsg(ULONG, ULONG, LPENTRYID) { return unsupported("FinishedMsg"); }

HRESULT MessageStore::NotifyNewMail(LPNOTIFICATION) { return unsupported("NotifyNewMail"); }

}  // namespace mapiemu
