/*
 * Answers IAddrBook calls from the logon's directory of mailboxes and from one-off addresses.
 * Entry identifiers link the calls: CreateOneOff packs an address into one, while OpenEntry and
 * CompareEntryIDs turn identifiers back into properties through mailUserOf. ResolveName goes from
 * typed names to properties and rewrites the caller's list in place. These four start with enter,
 * stop if it fails, check arguments and flags before doing any work, and on success return the
 * code enter gave them. The other interface calls end in unsupported, several after zeroing their
 * outputs.
 */
#include "emulation/exchange/address_book.h"

#include <cstring>

#include "emulation/win32/code_page.h"
#include "emulation/exchange/entry_ids.h"
#include "emulation/exchange/message_content.h"
#include "emulation/exchange/name_resolution.h"

namespace mapiemu {

namespace {

// MAPI_DIALOG is accepted without further effect, since ResolveName acts only on
// EMS_AB_ADDRESS_LOOKUP once this mask has passed. Any flag outside the mask fails the call before
// an entry is touched.
constexpr ULONG kResolveFlags = MAPI_DIALOG | EMS_AB_ADDRESS_LOOKUP;

// Compares the whole tag, type included, so a value of the same property id in another type does
// not count. A match that cannot be converted is passed over and the scan goes on.
std::optional<Property> findValue(const ADRENTRY& entry, ULONG tag) {
    Property found;
    for (ULONG i = 0; i < entry.cValues; ++i)
        if (entry.rgPropVals[i].ulPropTag == tag && Property::fromValue(entry.rgPropVals[i], found)) return found;
    return std::nullopt;
}

// The resolved entry's new value array: the directory's properties, then
// whatever else the caller's entry carried (PR_RECIPIENT_TYPE above all).
HRESULT replaceEntryValues(ADRENTRY& entry, const PropertyBag& resolved) {
    // The directory's values come first and win: the loop below adds only what they do not already
    // cover.
    std::vector<Property> values = resolved.all();
    for (ULONG i = 0; i < entry.cValues; ++i) {
        Property property;
        ULONG tag = entry.rgPropVals[i].ulPropTag;
        // The lookup drops the type from the tag, so a caller's value gives way to a resolved one
        // with the same property id even if their types differ. PT_ERROR entries carry no value
        // worth keeping.
        if (PROP_TYPE(tag) == PT_ERROR || resolved.find(CHANGE_PROP_TYPE(tag, PT_UNSPECIFIED))) continue;
        if (Property::fromValue(entry.rgPropVals[i], property)) values.push_back(std::move(property));
    }
    LPSPropValue replacement = nullptr;
    // The new array is complete before the old one is freed, so a failed allocation leaves the
    // entry as the caller passed it.
    HRESULT result = allocatePropertyArray(values, &replacement);
    if (FAILED(result)) return result;
    // The entry owns its value array under MAPI's rules for address lists, so it must come from
    // MAPIAllocateBuffer and be a block of its own. Pointers the caller kept into the old array
    // are dangling after this.
    MAPIFreeBuffer(entry.rgPropVals);
    entry.rgPropVals = replacement;
    entry.cValues = static_cast<ULONG>(values.size());
    return S_OK;
}


}  // namespace

AddressBook::AddressBook(std::shared_ptr<LogonContext> context) : PropObject(std::move(context), "IAddrBook") {}

bool AddressBook::supportsInterface(REFIID riid) const {
    return sameIid(riid, IID_IMAPIProp) || sameIid(riid, IID_IAddrBook);
}

HRESULT AddressBook::currentProperties(PropertyBag& properties) {
    properties = PropertyBag();
    properties.set(Property::integer(PR_OBJECT_TYPE, MAPI_ADDRBOOK));
    return S_OK;
}

// The kind of identifier decides the path. One that yields a distinguished name is looked up in
// the directory and gives nothing if no mailbox has it; it is not tried as a one-off. Otherwise
// the name, type and address are unpacked from the identifier itself, without consulting the
// directory.
std::optional<PropertyBag> AddressBook::mailUserOf(const std::string& entryId) const {
    Directory directory = context_->directory();
    if (distinguishedNameOfEntryId(entryId)) {
        // The mailbox pointer is used only while the local directory is alive; what leaves the
        // function is a property bag.
        if (const MailboxAccount* mailbox = directory.byEntryId(entryId)) return directory.mailUserProperties(*mailbox);
        return std::nullopt;
    }
    if (std::optional<OneOffAddress> oneOff = parseOneOffEntryId(entryId))
        return oneOffProperties(oneOff->displayName, oneOff->addressType, oneOff->address);
    return std::nullopt;
}

HRESULT AddressBook::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                               ULONG* lpulObjType, LPUNKNOWN* lppUnk) {
    HRESULT planned = enter("OpenEntry");
    if (FAILED(planned)) return planned;
    if (!lpulObjType || !lppUnk || (cbEntryID && !lpEntryID))
        return fail(MAPI_E_INVALID_PARAMETER, "OpenEntry: a missing argument.");
    *lppUnk = nullptr;
    *lpulObjType = 0;
    // MAPI_BEST_ACCESS passes and yields the same read-only object, whereas MAPI_MODIFY is a known
    // flag that is refused further down with MAPI_E_NO_ACCESS.
    if (ulFlags & ~(MAPI_MODIFY | MAPI_DEFERRED_ERRORS | MAPI_BEST_ACCESS))
        return fail(MAPI_E_UNKNOWN_FLAGS, "OpenEntry: unknown flags.");
    // By MAPI convention an empty identifier asks for the root container, which is why it gets its
    // own answer and not MAPI_E_UNKNOWN_ENTRYID.
    if (cbEntryID == 0) return fail(MAPI_E_NO_SUPPORT, "OpenEntry: the directory's containers cannot be opened.");
    if (lpInterface && !sameIid(*lpInterface, IID_IMailUser) && !sameIid(*lpInterface, IID_IMAPIProp) &&
        !sameIid(*lpInterface, IID_IUnknown))
        return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "OpenEntry: a mail user has no such interface.");
    if (ulFlags & MAPI_MODIFY) return fail(MAPI_E_NO_ACCESS, "OpenEntry: the directory is read-only.");
    std::string entryId = bytesOf(cbEntryID, lpEntryID);
    std::optional<PropertyBag> user = mailUserOf(entryId);
    // Two failures are told apart: an identifier in the directory's format whose mailbox is not
    // there gives MAPI_E_NOT_FOUND, and one in neither known format gives MAPI_E_UNKNOWN_ENTRYID.
    if (!user) {
        if (distinguishedNameOfEntryId(entryId))
            return fail(MAPI_E_NOT_FOUND, "OpenEntry: the directory has no such mailbox (any more).");
        return fail(MAPI_E_UNKNOWN_ENTRYID, "OpenEntry: no address book provider knows this entry identifier.");
    }
    *lppUnk = static_cast<IMailUser*>(new MailUser(context_, std::move(*user)));
    *lpulObjType = MAPI_MAILUSER;
    // Not S_OK: whatever success code enter chose has to reach the caller.
    return planned;
}

HRESULT AddressBook::CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
                                     ULONG ulFlags, ULONG* lpulResult) {
    HRESULT planned = enter("CompareEntryIDs");
    if (FAILED(planned)) return planned;
    if (!lpulResult) return fail(MAPI_E_INVALID_PARAMETER, "CompareEntryIDs: no place for the result.");
    if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "CompareEntryIDs: unknown flags.");
    // Both identifiers are resolved and their search keys compared, not their raw bytes, so two
    // identifiers that differ in bytes can still be equal. If either does not resolve, the call
    // fails and does not report a mismatch; this includes a directory identifier whose mailbox is
    // gone.
    std::optional<PropertyBag> first = mailUserOf(bytesOf(cbEntryID1, lpEntryID1));
    std::optional<PropertyBag> second = mailUserOf(bytesOf(cbEntryID2, lpEntryID2));
    if (!first || !second) return fail(MAPI_E_UNKNOWN_ENTRYID, "CompareEntryIDs: unknown entry identifiers.");
    *lpulResult = binaryOf(*first, PR_SEARCH_KEY) == binaryOf(*second, PR_SEARCH_KEY);
    return planned;
}

HRESULT AddressBook::Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG* lpulConnection) {
    if (lpulConnection) *lpulConnection = 0;
    return unsupported("Advise");
}

HRESULT AddressBook::Unadvise(ULONG) { return unsupported("Unadvise"); }

HRESULT AddressBook::CreateOneOff(LPTSTR lpszName, LPTSTR lpszAdrType, LPTSTR lpszAddress, ULONG ulFlags,
                                  ULONG* lpcbEntryID, LPENTRYID* lppEntryID) {
    HRESULT planned = enter("CreateOneOff");
    if (FAILED(planned)) return planned;
    if (!lpszName || !lpszAdrType || !lpszAddress || !lpcbEntryID || !lppEntryID)
        return fail(MAPI_E_INVALID_PARAMETER, "CreateOneOff: a missing argument.");
    *lpcbEntryID = 0;
    *lppEntryID = nullptr;
    // Tested ahead of the general mask so that wide-character callers get MAPI_E_BAD_CHARWIDTH and
    // not MAPI_E_UNKNOWN_FLAGS.
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "CreateOneOff: 8-bit texts only.");
    if (ulFlags & ~MAPI_SEND_NO_RICH_INFO) return fail(MAPI_E_UNKNOWN_FLAGS, "CreateOneOff: unknown flags.");
    // The type and address must have text because they are what identifies the recipient; an empty
    // display name is let through.
    if (!*lpszAdrType || !*lpszAddress)
        return fail(MAPI_E_INVALID_PARAMETER, "CreateOneOff: an empty address type or address.");
    // The caller's MAPI_SEND_NO_RICH_INFO is translated into the flag stored inside the
    // identifier, MAPI_ONE_OFF_NO_RICH_INFO; without it the stored flags are 0.
    OneOffAddress address{lpszName, lpszAdrType, lpszAddress,
                          (ulFlags & MAPI_SEND_NO_RICH_INFO) ? MAPI_ONE_OFF_NO_RICH_INFO : 0};
    HRESULT result = allocateEntryId(oneOffEntryIdOf(address), lpcbEntryID, lppEntryID);
    return FAILED(result) ? fail(result, "CreateOneOff: out of memory.") : planned;
}

HRESULT AddressBook::NewEntry(ULONG_PTR, ULONG, ULONG, LPENTRYID, ULONG, LPENTRYID, ULONG* lpcbEIDNewEntry,
                              LPENTRYID* lppEIDNewEntry) {
    if (lpcbEIDNewEntry) *lpcbEIDNewEntry = 0;
    if (lppEIDNewEntry) *lppEIDNewEntry = nullptr;
    return unsupported("NewEntry");
}

// Works through the list entry by entry and does not stop at a name it cannot settle. Entries
// resolved before or after such a name keep their new values even though the call as a whole
// reports an error, so a caller can correct the rest and call again.
HRESULT AddressBook::ResolveName(ULONG_PTR, ULONG ulFlags, LPTSTR, LPADRLIST lpAdrList) {
    HRESULT planned = enter("ResolveName");
    if (FAILED(planned)) return planned;
    if (!lpAdrList) return fail(MAPI_E_INVALID_PARAMETER, "ResolveName: no address list.");
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "ResolveName: 8-bit texts only.");
    if (ulFlags & ~kResolveFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "ResolveName: unknown flags.");
    Directory directory = context_->directory();
    bool ambiguous = false, unresolved = false;
    std::string failure;
    for (ULONG i = 0; i < lpAdrList->cEntries; ++i) {
        ADRENTRY& entry = lpAdrList->aEntries[i];
        // An entry that already has PR_ENTRYID counts as resolved and stays untouched, which makes
        // a repeated call on the same list harmless. Entries without values are skipped too.
        if (!entry.rgPropVals || findValue(entry, PR_ENTRYID)) continue;
        std::optional<Property> name = findValue(entry, PR_DISPLAY_NAME);
        // An entry without a display name is looked up as an empty text.
        std::string typed = name ? name->bytes : std::string();
        NameResolution resolution = resolveName(directory, typed);
        // With EMS_AB_ADDRESS_LOOKUP a directory match stands only if the typed text is the
        // mailbox's whole SMTP address or distinguished name, ignoring case. A match on anything
        // else, such as a display name, is discarded. One-off results are not subject to this
        // test.
        if ((ulFlags & EMS_AB_ADDRESS_LOOKUP) && resolution.outcome == NameResolution::Resolved &&
            !equalsIgnoringCase(resolution.mailbox->smtpAddress, typed) &&
            !equalsIgnoringCase(directory.distinguishedNameOf(*resolution.mailbox), typed))
            resolution = NameResolution{};
        PropertyBag resolved;
        switch (resolution.outcome) {
            case NameResolution::Resolved: resolved = directory.mailUserProperties(*resolution.mailbox); break;
            case NameResolution::OneOff:
                resolved = oneOffProperties(resolution.displayName, "SMTP", resolution.smtpAddress);
                break;
            case NameResolution::Ambiguous:
                ambiguous = true;
                if (failure.empty()) failure = "ResolveName: \"" + typed + "\" matches more than one mailbox.";
                // Inside the switch this continues the for loop, so the entry skips
                // replaceEntryValues and keeps its values.
                continue;
            case NameResolution::NotFound:
                unresolved = true;
                // Only the first failure is put into words; later ones just set their flag.
                if (failure.empty()) {
                    failure = "ResolveName: nothing in the directory matches \"" + typed + "\".";
                    // Mailboxes that could not be read are listed as well, since the name sought
                    // may belong to one of them.
                    for (const BrokenMailbox& broken : directory.brokenMailboxes())
                        failure += " The mailbox " + broken.alias + " cannot be read: " + broken.description() + ".";
                }
                continue;
        }
        HRESULT result = replaceEntryValues(entry, resolved);
        if (FAILED(result)) return fail(result, "ResolveName: out of memory.");
    }
    // Ambiguity outranks an unknown name when a list contains both.
    if (ambiguous) return fail(MAPI_E_AMBIGUOUS_RECIP, failure);
    if (unresolved) return fail(MAPI_E_NOT_FOUND, failure);
    return planned;
}

HRESULT AddressBook::Address(ULONG_PTR*, LPVOID, LPADRLIST*) { return unsupported("Address"); }

HRESULT AddressBook::Details(ULONG_PTR*, LPVOID, LPVOID, ULONG, LPENTRYID, LPVOID, LPVOID, LPTSTR, ULONG) {
    return unsupported("Details");
}

HRESULT AddressBook::RecipOptions(ULONG_PTR, ULONG, LPADRENTRY) { return unsupported("RecipOptions"); }

HRESULT AddressBook::QueryDefaultRecipOpt(LPTSTR, ULONG, ULONG* lpcValues, LPSPropValue* lppOptions) {
    // The outputs are zeroed before the refusal, so a caller that frees them regardless of the
    // result does not free a stray pointer.
    if (lpcValues) *lpcValues = 0;
    if (lppOptions) *lppOptions = nullptr;
    return unsupported("QueryDefaultRecipOpt");
}

HRESULT AddressBook::GetPAB(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) {
    if (lpcbEntryID) *lpcbEntryID = 0;
    if (lppEntryID) *lppEntryID = nullptr;
    return unsupported("GetPAB");
}

HRESULT AddressBook::SetPAB(ULONG, LPENTRYID) { return unsupported("SetPAB"); }

HRESULT AddressBook::GetDefaultDir(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) {
    if (lpcbEntryID) *lpcbEntryID = 0;
    if (lppEntryID) *lppEntryID = nullptr;
    return unsupported("GetDefaultDir");
}

HRESULT AddressBook::SetDefaultDir(ULONG, LPENTRYID) { return unsupported("SetDefaultDir"); }

HRESULT AddressBook::GetSearchPath(ULONG, LPSRowSet* lppSearchPath) {
    if (lppSearchPath) *lppSearchPath = nullptr;
    return unsupported("GetSearchPath");
}

HRESULT AddressBook::SetSearchPath(ULONG, LPSRowSet) { return unsupported("SetSearchPath"); }

HRESULT AddressBook::PrepareRecips(ULONG, LPSPropTagArray, LPADRLIST) { return unsupported("PrepareRecips"); }

// The bag is taken by value and moved in, so the object owns its properties and needs no directory
// afterwards.
MailUser::MailUser(std::shared_ptr<LogonContext> context, PropertyBag properties)
    : PropObject(std::move(context), "IMailUser"), properties_(std::move(properties)) {}

bool MailUser::supportsInterface(REFIID riid) const {
    return sameIid(riid, IID_IMAPIProp) || sameIid(riid, IID_IMailUser);
}

HRESULT MailUser::currentProperties(PropertyBag& properties) {
    properties = properties_;
    return S_OK;
}

}  // namespace mapiemu
