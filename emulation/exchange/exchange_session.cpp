/*
 * Implements the session a client gets after logon, on top of one LogonContext shared with each
 * store, address book and table it hands out. A supported call passes enter(), then has its
 * arguments and flags checked, then clears its outputs or builds the object, and returns the
 * HRESULT that enter() gave, so a planned success code reaches the caller. Failures found here go
 * through fail(), which records a text in the shared context for GetLastError to explain. Entry
 * identifiers decide the route: those parseStoreEntryId understands go to a store, the rest to an
 * address book. After Logoff, enter() turns calls away.
 */
#include "emulation/exchange/exchange_session.h"

#include "emulation/core/faults.h"
#include "emulation/core/table.h"
#include "emulation/exchange/address_book.h"
#include "emulation/exchange/entry_ids.h"
#include "emulation/exchange/message_content.h"
#include "emulation/exchange/message_store.h"
#include "emulation/exchange/prop_values.h"
#include "emulation/exchange/store_entries.h"

namespace mapiemu {

namespace {

// The flags OpenMsgStore accepts; any bit outside this set is refused as unknown. Only MDB_WRITE
// and MAPI_BEST_ACCESS change what it does, the others are accepted without effect there.
constexpr ULONG kOpenStoreFlags = MDB_NO_DIALOG | MDB_WRITE | MAPI_DEFERRED_ERRORS | MAPI_BEST_ACCESS |
                                  MDB_TEMPORARY | MDB_NO_MAIL | MDB_ONLINE;

// The columns handed to the store table. storeRowsOf also sets PR_OBJECT_TYPE and
// PR_RESOURCE_TYPE, which are not listed here.
const std::vector<ULONG> kStoreColumns = {PR_INSTANCE_KEY,  PR_RECORD_KEY,     PR_DISPLAY_NAME,
                                          PR_ENTRYID,       PR_PROVIDER_DISPLAY, PR_RESOURCE_FLAGS,
                                          PR_DEFAULT_STORE, PR_MDB_PROVIDER};
// The columns handed to the status table. The rows hold more than these: PR_OBJECT_TYPE, and the
// identity's entry identifier and search key where addIdentity found a mailbox.
const std::vector<ULONG> kStatusColumns = {PR_ROWID,          PR_RESOURCE_TYPE,    PR_DISPLAY_NAME,
                                           PR_PROVIDER_DISPLAY, PR_STATUS_CODE,    PR_STATUS_STRING,
                                           PR_RESOURCE_METHODS, PR_RESOURCE_FLAGS, PR_IDENTITY_DISPLAY};

// One row per store of the profile, in the order of context.stores(). The properties come from
// storePropertiesOf, so the table and the store tell the same name and identifiers; what depends
// on the profile, such as being the default, is added here.
std::vector<PropertyBag> storeRowsOf(const LogonContext& context) {
    std::vector<PropertyBag> rows;
    std::optional<StoreLocation> defaultStore = context.defaultStore();
    for (const StoreLocation& store : context.stores()) {
        PropertyBag all = storePropertiesOf(context, store);
        PropertyBag row;
        for (ULONG tag : {PR_ENTRYID, PR_RECORD_KEY, PR_DISPLAY_NAME, PR_MDB_PROVIDER, PR_PROVIDER_DISPLAY,
                          PR_OBJECT_TYPE})
            if (const Property* value = all.find(tag)) row.set(*value);
        // Compared by value, as both locations are made afresh by separate calls. At most one row
        // is the default, because the private, public and personal locations differ in kind.
        bool isDefault = defaultStore && *defaultStore == store;
        // The instance key is the store's entry identifier byte for byte, which tells the rows
        // apart since a profile lists each store once.
        row.set(Property::binary(PR_INSTANCE_KEY, binaryOf(all, PR_ENTRYID)));
        row.set(Property::boolean(PR_DEFAULT_STORE, isDefault));
        row.set(Property::integer(PR_RESOURCE_FLAGS, isDefault ? STATUS_DEFAULT_STORE : 0));
        row.set(Property::integer(PR_RESOURCE_TYPE, MAPI_STORE_PROVIDER));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Fills what all status rows have in common, always reporting the resource as available. PR_ROWID
// is missing on purpose: statusRowsOf numbers the rows once their order is settled.
PropertyBag statusRow(ULONG type, const std::string& displayName, const std::string& provider, ULONG methods,
                      ULONG flags) {
    PropertyBag row;
    row.set(Property::integer(PR_RESOURCE_TYPE, static_cast<LONG>(type)));
    row.set(Property::text(PR_DISPLAY_NAME, displayName));
    row.set(Property::text(PR_PROVIDER_DISPLAY, provider));
    row.set(Property::integer(PR_STATUS_CODE, STATUS_AVAILABLE));
    row.set(Property::text(PR_STATUS_STRING, "Available"));
    row.set(Property::integer(PR_RESOURCE_METHODS, static_cast<LONG>(methods)));
    row.set(Property::integer(PR_RESOURCE_FLAGS, static_cast<LONG>(flags)));
    row.set(Property::integer(PR_OBJECT_TYPE, MAPI_STATUS));
    return row;
}

// Adds the logged-on mailbox's name, entry identifier and search key to a status row. Both keys
// derive from the same distinguished name, so they must be changed together. Without a mailbox the
// row stays as it was, with no identity properties at all.
void addIdentity(const LogonContext& context, PropertyBag& row) {
    std::optional<MailboxAccount> mailbox = context.mailbox();
    if (!mailbox) return;
    Directory directory = context.directory();
    std::string name = directory.distinguishedNameOf(*mailbox);
    row.set(Property::text(PR_IDENTITY_DISPLAY, mailbox->displayName));
    row.set(Property::binary(PR_IDENTITY_ENTRYID, mailUserEntryIdOf(name)));
    row.set(Property::binary(PR_IDENTITY_SEARCH_KEY, searchKeyOf("EX", name)));
}

// Builds the rows in a fixed order: subsystem, spooler, stores, then transport and address book if
// the profile has Exchange. A profile with Exchange and personal folders gives 2 + 3 + 2 = 7 rows,
// one with personal folders alone gives 3.
std::vector<PropertyBag> statusRowsOf(const LogonContext& context) {
    std::vector<PropertyBag> rows;
    rows.push_back(statusRow(MAPI_SUBSYSTEM, "MAPI Subsystem", "MAPI 1.0", 0, 0));
    // rows.back() is the row just pushed, so this has to come before the next push_back.
    addIdentity(context, rows.back());
    rows.push_back(statusRow(MAPI_SPOOLER, "MAPI Spooler", "MAPI 1.0", STATUS_FLUSH_QUEUES, 0));
    std::optional<StoreLocation> defaultStore = context.defaultStore();
    for (const StoreLocation& store : context.stores()) {
        bool isDefault = defaultStore && *defaultStore == store;
        rows.push_back(statusRow(MAPI_STORE_PROVIDER, context.displayNameOf(store),
                                 store.kind == StoreKind::Personal ? "Personal Folders"
                                                                   : "Microsoft Exchange Message Store",
                                 STATUS_VALIDATE_STATE | STATUS_SETTINGS_DIALOG, isDefault ? STATUS_DEFAULT_STORE : 0));
        // Only the private store belongs to a user; public and personal folders carry no identity.
        if (store.kind == StoreKind::Private) addIdentity(context, rows.back());
    }
    if (context.exchange) {
        rows.push_back(statusRow(MAPI_TRANSPORT_PROVIDER, "Microsoft Exchange Transport",
                                 "Microsoft Exchange Transport", STATUS_VALIDATE_STATE | STATUS_FLUSH_QUEUES,
                                 STATUS_PRIMARY_IDENTITY));
        addIdentity(context, rows.back());
        rows.push_back(statusRow(MAPI_AB_PROVIDER, "Microsoft Exchange Directory Service",
                                 "Microsoft Exchange Address Book", STATUS_VALIDATE_STATE, 0));
    }
    // Numbered last, so the identifiers run from 0 without gaps whichever services are there: with
    // personal folders alone, 0 to 2.
    LONG rowId = 0;
    for (PropertyBag& row : rows) row.set(Property::integer(PR_ROWID, rowId++));
    return rows;
}


}  // namespace

// The context is shared, not copied: a failure recorded through one holder of it replaces what
// GetLastError explains for the session.
ExchangeSession::ExchangeSession(std::shared_ptr<LogonContext> context) : context_(std::move(context)) {}

// Names only the interface this class adds; OpenMsgStore and its like check the interfaces of
// their own objects.
bool ExchangeSession::supportsInterface(REFIID riid) const { return sameIid(riid, IID_IMAPISession); }

// Every method but GetLastError comes through here first, directly or by way of unsupported(). The
// fault plan is asked with the full name, so "OpenEntry" is looked up as
// "IMAPISession::OpenEntry". The result may be a success code other than S_OK; callers keep it and
// return it when their work is done.
HRESULT ExchangeSession::enter(const char* method) {
    std::string call = std::string("IMAPISession::") + method;
    HRESULT planned = plannedFault(call.c_str());
    if (FAILED(planned)) return fail(planned, "The fault plan of this workstation made " + call + " fail.");
    if (loggedOff_) return fail(MAPI_E_END_OF_SESSION, call + ": the session was logged off.");
    return planned;
}

// Records the text with the result and passes back what the record returns, so a method can fail
// in a single return statement.
HRESULT ExchangeSession::fail(HRESULT result, std::string text) { return context_->lastError.fail(result, std::move(text)); }

// The common answer of methods this session does not offer. It still goes through enter(), so a
// planned fault or a logged-off session is reported ahead of MAPI_E_NO_SUPPORT. Callers clear
// their output arguments before calling it, which leaves them cleared whichever failure comes
// back.
HRESULT ExchangeSession::unsupported(const char* method) {
    HRESULT planned = enter(method);
    if (FAILED(planned)) return planned;
    return fail(MAPI_E_NO_SUPPORT, std::string(method) + ": not supported by this session.");
}

// Skips enter() so that a failure can still be explained after Logoff, including
// MAPI_E_END_OF_SESSION itself. A planned fault is returned without fail(), because recording it
// would overwrite the very failure the caller is asking about.
HRESULT ExchangeSession::GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) {
    HRESULT planned = plannedFault("IMAPISession::GetLastError");
    if (FAILED(planned)) return planned;
    return context_->lastError.get(hResult, ulFlags, lppMAPIError);
}

HRESULT ExchangeSession::GetMsgStoresTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = enter("GetMsgStoresTable");
    if (FAILED(planned)) return planned;
    if (!lppTable) return fail(MAPI_E_INVALID_PARAMETER, "GetMsgStoresTable: no place for the table.");
    *lppTable = nullptr;
    // Tested before the general flag check, so a caller asking for Unicode learns the actual
    // reason instead of MAPI_E_UNKNOWN_FLAGS.
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetMsgStoresTable: 8-bit texts only.");
    if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "GetMsgStoresTable: unknown flags.");
    // The lambda captures a copy of the shared pointer, not `this`: the table may outlive the
    // session, and the context must live as long as the table can ask for rows.
    std::shared_ptr<LogonContext> context = context_;
    *lppTable = new Table([context] { return storeRowsOf(*context); }, kStoreColumns);
    return planned;
}

// Checks run from the cheap to the specific: arguments, flags, interface, form of the identifier,
// membership in the profile, and last whether the mailbox is still there. Each has its own error
// code, so reordering them changes what a caller sees when several things are wrong.
HRESULT ExchangeSession::OpenMsgStore(ULONG_PTR, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface,
                                      ULONG ulFlags, LPMDB* lppMDB) {
    HRESULT planned = enter("OpenMsgStore");
    if (FAILED(planned)) return planned;
    if (!lppMDB || !cbEntryID || !lpEntryID) return fail(MAPI_E_INVALID_PARAMETER, "OpenMsgStore: a missing argument.");
    *lppMDB = nullptr;
    if (ulFlags & ~kOpenStoreFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "OpenMsgStore: unknown flags.");
    // A null lpInterface means the default interface. The three accepted ones all lead to the same
    // object, as *lppMDB is an IMsgStore pointer in each case.
    if (lpInterface && !sameIid(*lpInterface, IID_IMsgStore) && !sameIid(*lpInterface, IID_IMAPIProp) &&
        !sameIid(*lpInterface, IID_IUnknown))
        return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "OpenMsgStore: a store has no such interface.");
    std::optional<StoreEntry> entry = parseStoreEntryId(bytesOf(cbEntryID, lpEntryID));
    // An identifier of a folder or message also parses, but names something inside a store;
    // OpenEntry is the method for those.
    if (!entry || entry->kind != EntryKind::Store)
        return fail(MAPI_E_INVALID_ENTRYID, "OpenMsgStore: not the entry identifier of a message store.");
    if (!context_->hasStore(entry->store))
        return fail(MAPI_E_UNKNOWN_ENTRYID, "OpenMsgStore: the profile has no such message store.");
    // hasStore only compares with the services found at logon, so it still says yes for a mailbox
    // deleted since. context_->mailbox() looks at the server again and notices.
    if (entry->store.kind == StoreKind::Private && !context_->mailbox())
        return fail(MAPI_E_LOGON_FAILED, "OpenMsgStore: the mailbox no longer exists on the server.");
    // Access is read-only unless asked for: flags of 0 or MDB_NO_DIALOG alone give a read-only
    // store, MDB_WRITE or MAPI_BEST_ACCESS a writable one.
    bool writable = (ulFlags & (MDB_WRITE | MAPI_BEST_ACCESS)) != 0;
    *lppMDB = new MessageStore(context_, StoreAccess{entry->store, writable});
    return planned;
}

// Needs no Exchange service: the address book is built from the context alone, whose directory is
// empty without one.
HRESULT ExchangeSession::OpenAddressBook(ULONG_PTR, LPCIID lpInterface, ULONG ulFlags, LPADRBOOK* lppAdrBook) {
    HRESULT planned = enter("OpenAddressBook");
    if (FAILED(planned)) return planned;
    if (!lppAdrBook) return fail(MAPI_E_INVALID_PARAMETER, "OpenAddressBook: no place for the address book.");
    *lppAdrBook = nullptr;
    if (ulFlags & ~AB_NO_DIALOG) return fail(MAPI_E_UNKNOWN_FLAGS, "OpenAddressBook: unknown flags.");
    if (lpInterface && !sameIid(*lpInterface, IID_IAddrBook) && !sameIid(*lpInterface, IID_IMAPIProp) &&
        !sameIid(*lpInterface, IID_IUnknown))
        return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "OpenAddressBook: an address book has no such interface.");
    *lppAdrBook = new AddressBook(context_);
    return planned;
}

HRESULT ExchangeSession::OpenProfileSection(LPMAPIUID, LPCIID, ULONG, LPPROFSECT* lppProfSect) {
    if (lppProfSect) *lppProfSect = nullptr;
    return unsupported("OpenProfileSection");
}

// Same pattern as GetMsgStoresTable: the table gets a function that builds the rows from the
// shared context, not rows fixed at this point.
HRESULT ExchangeSession::GetStatusTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = enter("GetStatusTable");
    if (FAILED(planned)) return planned;
    if (!lppTable) return fail(MAPI_E_INVALID_PARAMETER, "GetStatusTable: no place for the table.");
    *lppTable = nullptr;
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetStatusTable: 8-bit texts only.");
    if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "GetStatusTable: unknown flags.");
    std::shared_ptr<LogonContext> context = context_;
    *lppTable = new Table([context] { return statusRowsOf(*context); }, kStatusColumns);
    return planned;
}

// Opens whatever the identifier names, in one of three ways: not a store's identifier goes to the
// address book, the store itself becomes a new MessageStore, and anything inside a store goes to
// openStoreEntry. Both outputs are cleared before the identifier is looked at, so a refused
// identifier leaves no stale pointer or type.
HRESULT ExchangeSession::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                                   ULONG* lpulObjType, LPUNKNOWN* lppUnk) {
    HRESULT planned = enter("OpenEntry");
    if (FAILED(planned)) return planned;
    if (!lpulObjType || !lppUnk || !cbEntryID || !lpEntryID)
        return fail(MAPI_E_INVALID_PARAMETER, "OpenEntry: a missing argument.");
    *lppUnk = nullptr;
    *lpulObjType = 0;
    std::string entryId = bytesOf(cbEntryID, lpEntryID);
    std::optional<StoreEntry> entry = parseStoreEntryId(entryId);
    if (!entry) {
        // Not a store's: perhaps the address book's.
        OwnedObject<AddressBook> addressBook(new AddressBook(context_));
        // A failure here is returned as it came, without a text from this method.
        HRESULT result = addressBook->OpenEntry(cbEntryID, lpEntryID, lpInterface, ulFlags, lpulObjType, lppUnk);
        return FAILED(result) ? result : planned;
    }
    if (!context_->hasStore(entry->store))
        return fail(MAPI_E_UNKNOWN_ENTRYID, "OpenEntry: the profile has no such message store.");
    // Unlike OpenMsgStore, this path has no MDB_WRITE to go by, so the store access is writable
    // whatever the flags say.
    StoreAccess access{entry->store, true};
    if (entry->kind == EntryKind::Store) {
        // These flags are accepted for a store but change nothing, as the access was settled
        // above. For entries within a store the flags go to openStoreEntry unjudged.
        if (ulFlags & ~(MAPI_MODIFY | MAPI_DEFERRED_ERRORS | MAPI_BEST_ACCESS))
            return fail(MAPI_E_UNKNOWN_FLAGS, "OpenEntry: unknown flags.");
        *lppUnk = static_cast<IMsgStore*>(new MessageStore(context_, access));
        *lpulObjType = MAPI_STORE;
        return planned;
    }
    // Receives the explanation from openStoreEntry, which gets no access to fail(); it is recorded
    // only if the result is a failure.
    std::string failure;
    HRESULT result = openStoreEntry(context_, access, cbEntryID, lpEntryID, lpInterface, ulFlags, lpulObjType, lppUnk,
                                    failure);
    return FAILED(result) ? fail(result, failure) : planned;
}

// Two store identifiers are compared by their parsed values, not their bytes. If either one fails
// to parse as a store's, the pair goes to the address book, which also decides about a mixed pair.
HRESULT ExchangeSession::CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2,
                                         LPENTRYID lpEntryID2, ULONG ulFlags, ULONG* lpulResult) {
    HRESULT planned = enter("CompareEntryIDs");
    if (FAILED(planned)) return planned;
    if (!lpulResult) return fail(MAPI_E_INVALID_PARAMETER, "CompareEntryIDs: no place for the result.");
    if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "CompareEntryIDs: unknown flags.");
    std::optional<StoreEntry> first = parseStoreEntryId(bytesOf(cbEntryID1, lpEntryID1));
    std::optional<StoreEntry> second = parseStoreEntryId(bytesOf(cbEntryID2, lpEntryID2));
    if (first && second) {
        *lpulResult = *first == *second;
        return planned;
    }
    OwnedObject<AddressBook> addressBook(new AddressBook(context_));
    HRESULT result = addressBook->CompareEntryIDs(cbEntryID1, lpEntryID1, cbEntryID2, lpEntryID2, 0, lpulResult);
    return FAILED(result) ? result : planned;
}

HRESULT ExchangeSession::Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG* lpulConnection) {
    if (lpulConnection) *lpulConnection = 0;
    return unsupported("Advise");
}

HRESULT ExchangeSession::Unadvise(ULONG) { return unsupported("Unadvise"); }

HRESULT ExchangeSession::MessageOptions(ULONG_PTR, ULONG, LPTSTR, LPMESSAGE) { return unsupported("MessageOptions"); }

HRESULT ExchangeSession::QueryDefaultMessageOpt(LPTSTR, ULONG, ULONG* lpcValues, LPSPropValue* lppOptions) {
    if (lpcValues) *lpcValues = 0;
    if (lppOptions) *lppOptions = nullptr;
    return unsupported("QueryDefaultMessageOpt");
}

HRESULT ExchangeSession::EnumAdrTypes(ULONG, ULONG* lpcAdrTypes, LPTSTR** lpppszAdrTypes) {
    if (lpcAdrTypes) *lpcAdrTypes = 0;
    if (lpppszAdrTypes) *lpppszAdrTypes = nullptr;
    return unsupported("EnumAdrTypes");
}

// Gives the entry identifier of the logged-on user, or a one-off identifier made of the profile's
// name when there is no mailbox, be it for lack of an Exchange service or because the mailbox is
// gone.
HRESULT ExchangeSession::QueryIdentity(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) {
    HRESULT planned = enter("QueryIdentity");
    if (FAILED(planned)) return planned;
    if (!lpcbEntryID || !lppEntryID) return fail(MAPI_E_INVALID_PARAMETER, "QueryIdentity: a missing argument.");
    *lpcbEntryID = 0;
    *lppEntryID = nullptr;
    std::optional<MailboxAccount> mailbox = context_->mailbox();
    HRESULT answer = planned;
    std::string identity;
    if (mailbox) {
        identity = mailUserEntryIdOf(context_->directory().distinguishedNameOf(*mailbox));
    } else {
        // No provider gives an identity: MAPI makes one of the profile.
        identity = oneOffEntryIdOf({context_->profileName, "MAPI", context_->profileName, 0});
        // A warning, not a failure: the caller still gets an identifier. It replaces any success
        // code the fault plan gave.
        answer = MAPI_W_NO_SERVICE;
    }
    // The size and the pointer were zeroed above, before anything could fail. Only an allocation
    // that succeeds lets `answer` through, so the warning never hides a failure.
    HRESULT result = allocateEntryId(identity, lpcbEntryID, lppEntryID);
    return FAILED(result) ? fail(result, "QueryIdentity: out of memory.") : answer;
}

// Only marks this session as ended. A refused call leaves the session usable, since the mark is
// set after the checks; a second Logoff fails in enter() with MAPI_E_END_OF_SESSION.
HRESULT ExchangeSession::Logoff(ULONG_PTR, ULONG ulFlags, ULONG ulReserved) {
    HRESULT planned = enter("Logoff");
    if (FAILED(planned)) return planned;
    if (ulReserved) return fail(MAPI_E_INVALID_PARAMETER, "Logoff: the reserved argument must be 0.");
    if (ulFlags & ~(MAPI_LOGOFF_SHARED | MAPI_LOGOFF_UI)) return fail(MAPI_E_UNKNOWN_FLAGS, "Logoff: unknown flags.");
    loggedOff_ = true;
    return planned;
}

HRESULT ExchangeSession::SetDefaultStore(ULONG, ULONG, LPENTRYID) { return unsupported("SetDefaultStore"); }

HRESULT ExchangeSession::AdminServices(ULONG, LPSERVICEADMIN* lppServiceAdmin) {
    if (lppServiceAdmin) *lppServiceAdmin = nullptr;
    return unsupported("AdminServices");
}

HRESULT ExchangeSession::ShowForm(ULONG_PTR, LPMDB, LPMAPIFOLDER, LPCIID, ULONG, LPMESSAGE, ULONG, ULONG, ULONG, ULONG,
                                  LPSTR) {
    return unsupported("ShowForm");
}

HRESULT ExchangeSession::PrepareForm(LPCIID, LPMESSAGE, ULONG* lpulMessageToken) {
    if (lpulMessageToken) *lpulMessageToken = 0;
    return unsupported("PrepareForm");
}

}  // namespace mapiemu
