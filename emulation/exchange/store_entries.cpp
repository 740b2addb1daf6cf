/*
 * Turns an entry identifier into an open folder or message object. The checks run from the
 * arguments and access rights to the identifier, its folder and the requested interface, and only
 * then is an object created. A failure sets the explanatory text and, once the output pointers are
 * known to be there, leaves the outputs cleared. On success the text is not touched, so callers
 * must go by the result code.
 */
#include "emulation/exchange/store_entries.h"

#include "emulation/exchange/entry_ids.h"
#include "emulation/exchange/mail_folder.h"
#include "emulation/exchange/message_object.h"
#include "emulation/exchange/store_folders.h"

namespace mapiemu {

namespace {

constexpr ULONG kOpenEntryFlags = MAPI_MODIFY | MAPI_DEFERRED_ERRORS | MAPI_BEST_ACCESS | SHOW_SOFT_DELETES;

bool isOneOf(LPCIID lpInterface, std::initializer_list<const IID*> accepted) {
    // A null interface leaves the choice to the provider, so it fits folders and messages alike.
    if (!lpInterface) return true;
    for (const IID* iid : accepted)
        if (sameIid(*lpInterface, *iid)) return true;
    return false;
}

}  // namespace

bool isFolderInterface(LPCIID lpInterface) {
    // The accepted interfaces are IMAPIFolder and those it inherits from, so the one object can
    // answer for each of them.
    return isOneOf(lpInterface, {&IID_IUnknown, &IID_IMAPIProp, &IID_IMAPIContainer, &IID_IMAPIFolder});
}

bool isMessageInterface(LPCIID lpInterface) {
    return isOneOf(lpInterface, {&IID_IUnknown, &IID_IMAPIProp, &IID_IMessage});
}

HRESULT openStoreEntry(const std::shared_ptr<LogonContext>& context, const StoreAccess& access, ULONG cbEntryID,
                       LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType, LPUNKNOWN* lppUnk,
                       std::string& failure) {
    // A null identifier is allowed only with a size of zero, which asks for the root folder.
    if (!lpulObjType || !lppUnk || (cbEntryID && !lpEntryID)) {
        failure = "OpenEntry: a missing argument.";
        return MAPI_E_INVALID_PARAMETER;
    }
    *lppUnk = nullptr;
    *lpulObjType = 0;
    if (ulFlags & ~kOpenEntryFlags) {
        failure = "OpenEntry: unknown flags.";
        return MAPI_E_UNKNOWN_FLAGS;
    }
    // Only an explicit request to modify fails on a read-only store; MAPI_BEST_ACCESS falls back
    // to reading.
    if ((ulFlags & MAPI_MODIFY) && !access.writable) {
        failure = "OpenEntry: the store was opened read-only.";
        return MAPI_E_NO_ACCESS;
    }
    // Both the store and the flags must allow writing: on a writable store, a call with neither
    // flag still gets a read-only object.
    bool writable = access.writable && (ulFlags & (MAPI_MODIFY | MAPI_BEST_ACCESS));

    StoreEntry entry;
    if (cbEntryID == 0) {
        entry.kind = EntryKind::Folder;
        entry.store = access.store;
        entry.folder = StoreFolder::Root;
    } else {
        std::optional<StoreEntry> parsed = parseStoreEntryId(bytesOf(cbEntryID, lpEntryID));
        // Refuses bytes that do not parse, identifiers of another store, and the identifier of the
        // store itself. The first test must stay first, as the others dereference parsed.
        if (!parsed || !(parsed->store == access.store) || parsed->kind == EntryKind::Store) {
            failure = "OpenEntry: the entry identifier is not one of this store.";
            return MAPI_E_INVALID_ENTRYID;
        }
        entry = *parsed;
    }
    // Covers messages too, since their identifiers also name a folder. An identifier for the Inbox
    // in a public store ends here, because that store's table has no Inbox.
    if (!findFolder(entry.store.kind, entry.folder)) {
        failure = "OpenEntry: this store has no such folder.";
        return MAPI_E_NOT_FOUND;
    }

    if (entry.kind == EntryKind::Folder) {
        // Checked before the object is created, so a refusal leaves nothing to release.
        if (!isFolderInterface(lpInterface)) {
            failure = "OpenEntry: a folder has no such interface.";
            return MAPI_E_INTERFACE_NOT_SUPPORTED;
        }
        *lppUnk = static_cast<IMAPIFolder*>(new MailFolderObject(context, access, entry.folder, writable));
        *lpulObjType = MAPI_FOLDER;
        return S_OK;
    }
    if (!isMessageInterface(lpInterface)) {
        failure = "OpenEntry: a message has no such interface.";
        return MAPI_E_INTERFACE_NOT_SUPPORTED;
    }
    MessageObject* message = nullptr;
    HRESULT result = MessageObject::open(context, access, entry.folder, entry.messageName, writable, &message);
    if (FAILED(result)) {
        failure = "OpenEntry: the message is not in its folder (deleted or moved).";
        return result;
    }
    *lppUnk = static_cast<IMessage*>(message);
    *lpulObjType = MAPI_MESSAGE;
    return S_OK;
}

}  // namespace mapiemu
