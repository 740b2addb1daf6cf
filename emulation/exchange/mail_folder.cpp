/*
 * Answers the MAPI folder calls for one folder of a store by working straight on its Maildir. A
 * typical call passes enter() first, checks its pointers and flags, finds the Maildir with
 * maildirOf() and then acts on the message files. The success code from enter() is kept and handed
 * back once the work is complete. Tables over live data are given a function that builds their
 * rows, not the rows themselves. Calls that take a message list turn entry ids into file names
 * through messageNameOf(), go on past an entry that fails, and then report
 * MAPI_W_PARTIAL_COMPLETION.
 */
#include "emulation/exchange/mail_folder.h"

#include "emulation/core/table.h"
#include "emulation/core/workstation.h"
#include "emulation/exchange/maildir_index.h"
#include "emulation/exchange/message_object.h"
#include "emulation/exchange/store_folders.h"
#include "emulation/exchange/stored_messages.h"

namespace mapiemu {

namespace {

// The flags EmptyFolder accepts. They serve as a mask there: a bit outside it fails the call
// before a message is removed.
constexpr ULONG kFolderEmptyFlags = FOLDER_DIALOG | DEL_ASSOCIATED | DELETE_HARD_DELETE;
// The flags SetReadFlags accepts; a bit outside them fails the call before a message is touched.
constexpr ULONG kReadFlags = SUPPRESS_RECEIPT | CLEAR_READ_FLAG | MAPI_DEFERRED_ERRORS | GENERATE_RECEIPT_ONLY |
                             CLEAR_RN_PENDING | CLEAR_NRN_PENDING | MESSAGE_DIALOG;

// Used for the live contents table and for the empty one given for associated or soft-deleted
// messages, so a caller finds the same columns in both.
const std::vector<ULONG> kContentsColumns = {PR_ENTRYID,       PR_MESSAGE_CLASS,         PR_SUBJECT,
                                             PR_SENDER_NAME,   PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS,
                                             PR_MESSAGE_SIZE,  PR_HASATTACH,             PR_DISPLAY_TO};
// PR_DEPTH is not among the properties of folderPropertiesOf(); appendHierarchyRows() adds it to
// each row, since it depends on where the listing starts.
const std::vector<ULONG> kHierarchyColumns = {PR_ENTRYID,  PR_DISPLAY_NAME,   PR_FOLDER_TYPE,   PR_SUBFOLDERS,
                                              PR_CONTENT_COUNT, PR_CONTENT_UNREAD, PR_CONTAINER_CLASS, PR_DEPTH};

// Walks the tree below a folder, parents before their children, and appends to rows without
// clearing it. The starting folder gets no row itself. If it holds A and B, and A holds C, a full
// walk from depth 1 gives A (1), C (2), B (1); without allDescendants it gives A and B.
void appendHierarchyRows(const LogonContext& context, const StoreLocation& store, StoreFolder folder, LONG depth,
                         bool allDescendants, std::vector<PropertyBag>& rows) {
    for (const FolderDefinition* child : childrenOf(store.kind, folder)) {
        PropertyBag row = folderPropertiesOf(context, store, child->id);
        row.set(Property::integer(PR_DEPTH, depth));
        rows.push_back(std::move(row));
        if (allDescendants) appendHierarchyRows(context, store, child->id, depth + 1, true, rows);
    }
}

}  // namespace

// The folder must be one that findFolder() knows for this kind of store, because its definition is
// used at once. The counts are taken from the Maildir during the call, so a bag that is kept does
// not follow later deliveries.
PropertyBag folderPropertiesOf(const LogonContext& context, const StoreLocation& store, StoreFolder folder) {
    const FolderDefinition* definition = findFolder(store.kind, folder);
    PropertyBag properties;
    std::string entryId = folderEntryIdOf(store, folder);
    // One entry id serves as entry id, record key and instance key, so a folder is identified by
    // the same bytes whichever of them a caller compares.
    properties.set(Property::binary(PR_ENTRYID, entryId));
    properties.set(Property::binary(PR_RECORD_KEY, entryId));
    properties.set(Property::binary(PR_INSTANCE_KEY, entryId));
    properties.set(Property::binary(PR_PARENT_ENTRYID, folderEntryIdOf(store, definition->parent)));
    properties.set(Property::binary(PR_STORE_ENTRYID, storeEntryIdOf(store)));
    properties.set(Property::text(PR_DISPLAY_NAME, definition->displayName));
    properties.set(Property::integer(PR_FOLDER_TYPE, folder == StoreFolder::Root ? FOLDER_ROOT : FOLDER_GENERIC));
    properties.set(Property::integer(PR_OBJECT_TYPE, MAPI_FOLDER));
    // Asks childrenOf(), the source of the hierarchy rows too, so the property is true exactly
    // when the hierarchy table has a row to show.
    properties.set(Property::boolean(PR_SUBFOLDERS, !childrenOf(store.kind, folder).empty()));
    // A folder without a container class lacks the property altogether; it is not reported as an
    // empty text.
    if (*definition->containerClass) properties.set(Property::text(PR_CONTAINER_CLASS, definition->containerClass));
    // Both stay 0 for a folder that has no Maildir behind it, and the two properties are still
    // set.
    long count = 0, unread = 0;
    if (std::optional<MaildirFolder> maildir = maildirOf(context, store, folder))
        maildirCounts(maildir->directory(), count, unread);
    properties.set(Property::integer(PR_CONTENT_COUNT, static_cast<LONG>(count)));
    properties.set(Property::integer(PR_CONTENT_UNREAD, static_cast<LONG>(unread)));
    return properties;
}

MailFolderObject::MailFolderObject(std::shared_ptr<LogonContext> context, StoreAccess access, StoreFolder folder,
                                   bool writable)
    : PropObject(std::move(context), "IMAPIFolder"), access_(std::move(access)), folder_(folder), writable_(writable) {}

bool MailFolderObject::supportsInterface(REFIID riid) const {
    return sameIid(riid, IID_IMAPIProp) || sameIid(riid, IID_IMAPIContainer) || sameIid(riid, IID_IMAPIFolder);
}

// The access level is added here and not in folderPropertiesOf(), because it belongs to this open
// object: the same folder may be open once for writing (1) and once read-only (0).
HRESULT MailFolderObject::currentProperties(PropertyBag& properties) {
    properties = folderPropertiesOf(*context_, access_.store, folder_);
    properties.set(Property::integer(PR_ACCESS_LEVEL, writable_ ? 1 : 0));
    return S_OK;
}

// Gives a table whose rows come from contentsRowsOf(). The result pointer is cleared before the
// flags are checked, so a call refused for its flags leaves null there and not an old value.
HRESULT MailFolderObject::GetContentsTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = enter("GetContentsTable");
    if (FAILED(planned)) return planned;
    if (!lppTable) return fail(MAPI_E_INVALID_PARAMETER, "GetContentsTable: no place for the table.");
    *lppTable = nullptr;
    // Tested ahead of the general mask, which would refuse MAPI_UNICODE as well but with
    // MAPI_E_UNKNOWN_FLAGS, hiding the real reason from the caller.
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetContentsTable: this store keeps 8-bit texts.");
    if (ulFlags & ~(MAPI_DEFERRED_ERRORS | MAPI_ASSOCIATED | SHOW_SOFT_DELETES))
        return fail(MAPI_E_UNKNOWN_FLAGS, "GetContentsTable: unknown flags.");
    // No folder here keeps associated or soft-deleted messages.
    if (ulFlags & (MAPI_ASSOCIATED | SHOW_SOFT_DELETES)) {
        *lppTable = Table::fromRows({}, kContentsColumns);
        return planned;
    }
    // The table can outlive this folder object, so the function captures copies and a shared hold
    // on the context. Capturing this would leave it with a dangling pointer after the folder's
    // last release.
    std::shared_ptr<LogonContext> context = context_;
    StoreLocation store = access_.store;
    StoreFolder folder = folder_;
    bool writable = writable_;
    *lppTable = new Table(
        SharedRowSource([context, store, folder, writable] { return contentsRowsOf(*context, store, folder, writable); }),
        kContentsColumns);
    return planned;
}

// Lists the folders below this one, the direct children at depth 1. The checks run in the same
// order as in GetContentsTable, for the same reasons.
HRESULT MailFolderObject::GetHierarchyTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = enter("GetHierarchyTable");
    if (FAILED(planned)) return planned;
    if (!lppTable) return fail(MAPI_E_INVALID_PARAMETER, "GetHierarchyTable: no place for the table.");
    *lppTable = nullptr;
    if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetHierarchyTable: this store keeps 8-bit texts.");
    if (ulFlags & ~(MAPI_DEFERRED_ERRORS | CONVENIENT_DEPTH | SHOW_SOFT_DELETES))
        return fail(MAPI_E_UNKNOWN_FLAGS, "GetHierarchyTable: unknown flags.");
    // Copied for the function below, which may run after this object is gone.
    std::shared_ptr<LogonContext> context = context_;
    StoreLocation store = access_.store;
    StoreFolder folder = folder_;
    bool allDescendants = (ulFlags & CONVENIENT_DEPTH) != 0;
    *lppTable = new Table(
        [context, store, folder, allDescendants] {
            // Built afresh at each run, so the counts in the rows are those of that moment.
            std::vector<PropertyBag> rows;
            appendHierarchyRows(*context, store, folder, 1, allDescendants, rows);
            return rows;
        },
        kHierarchyColumns);
    return planned;
}

// Leaves the work to openStoreEntry(). It passes the store access but not folder_, so this folder
// does not narrow down which entry can be opened through it.
HRESULT MailFolderObject::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                                    ULONG* lpulObjType, LPUNKNOWN* lppUnk) {
    HRESULT planned = enter("OpenEntry");
    if (FAILED(planned)) return planned;
    // Takes the text that explains a failure, which fail() then gets together with the code.
    std::string failure;
    HRESULT result =
        openStoreEntry(context_, access_, cbEntryID, lpEntryID, lpInterface, ulFlags, lpulObjType, lppUnk, failure);
    return FAILED(result) ? fail(result, failure) : planned;
}

HRESULT MailFolderObject::SetSearchCriteria(LPSRestriction, LPENTRYLIST, ULONG) {
    return unsupported("SetSearchCriteria");
}

HRESULT MailFolderObject::GetSearchCriteria(ULONG, LPSRestriction* lppRestriction, LPENTRYLIST* lppContainerList,
                                            ULONG*) {
    // Cleared although the call is refused, so that a caller who looks at the results finds null
    // and not leftover pointers.
    if (lppRestriction) *lppRestriction = nullptr;
    if (lppContainerList) *lppContainerList = nullptr;
    return unsupported("GetSearchCriteria");
}

// Hands out a new message object bound to this store and folder. All checks come before the object
// is made, so a refused call has nothing to release.
HRESULT MailFolderObject::CreateMessage(LPCIID lpInterface, ULONG ulFlags, LPMESSAGE* lppMessage) {
    HRESULT planned = enter("CreateMessage");
    if (FAILED(planned)) return planned;
    if (!lppMessage) return fail(MAPI_E_INVALID_PARAMETER, "CreateMessage: no place for the message.");
    *lppMessage = nullptr;
    if (ulFlags & ~(MAPI_DEFERRED_ERRORS | MAPI_ASSOCIATED))
        return fail(MAPI_E_UNKNOWN_FLAGS, "CreateMessage: unknown flags.");
    // A known flag that asks for something not offered, hence MAPI_E_NO_SUPPORT and not the
    // unknown flags error; that is why the mask above lets it through.
    if (ulFlags & MAPI_ASSOCIATED) return fail(MAPI_E_NO_SUPPORT, "CreateMessage: no associated messages here.");
    if (!isMessageInterface(lpInterface))
        return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "CreateMessage: a message has no such interface.");
    // Comes before the check for writing: a folder without a Maildir answers MAPI_E_NO_SUPPORT
    // even when it was opened read-only.
    if (!maildirOf(*context_, access_.store, folder_))
        return fail(MAPI_E_NO_SUPPORT, "CreateMessage: this folder holds no messages.");
    if (!writable_) return fail(MAPI_E_NO_ACCESS, "CreateMessage: the folder was opened read-only.");
    *lppMessage = MessageObject::create(context_, access_, folder_);
    return planned;
}

// Accepts an entry id only if it parses, names a message, and names this very store and folder.
// The callers look the name up in this folder's Maildir, so an id from elsewhere must end here as
// nothing.
std::optional<std::string> MailFolderObject::messageNameOf(const SBinary& entryId) const {
    std::optional<StoreEntry> entry = parseStoreEntryId(bytesOf(entryId));
    if (!entry || entry->kind != EntryKind::Message || !(entry->store == access_.store) || entry->folder != folder_)
        return std::nullopt;
    return entry->messageName;
}

// Copies or moves messages by delivering their contents anew. The copy gets a fresh unique name
// from deliver(), so its entry id is not that of the source, and copying into the same folder
// gives a second message.
HRESULT MailFolderObject::CopyMessages(LPENTRYLIST lpMsgList, LPCIID lpInterface, LPVOID lpDestFolder, ULONG_PTR,
                                       LPMAPIPROGRESS, ULONG ulFlags) {
    HRESULT planned = enter("CopyMessages");
    if (FAILED(planned)) return planned;
    if (!lpMsgList || !lpDestFolder) return fail(MAPI_E_INVALID_PARAMETER, "CopyMessages: a missing argument.");
    if (ulFlags & ~(MESSAGE_MOVE | MESSAGE_DIALOG))
        return fail(MAPI_E_UNKNOWN_FLAGS, "CopyMessages: unknown flags.");
    if (!isFolderInterface(lpInterface))
        return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "CopyMessages: the destination is not a folder.");
    // The void pointer is taken as the interface it was passed as, and only then cast down; going
    // straight to the class would skip any pointer adjustment. The dynamic_cast gives null for a
    // folder of another implementation.
    auto* target = dynamic_cast<MailFolderObject*>(static_cast<IMAPIFolder*>(lpDestFolder));
    if (!target) return fail(MAPI_E_NO_SUPPORT, "CopyMessages: the destination is in another provider's store.");
    std::optional<MaildirFolder> source = maildirOf(*context_, access_.store, folder_);
    std::optional<MaildirFolder> destination = maildirOf(*context_, target->access_.store, target->folder_);
    if (!source || !destination) return fail(MAPI_E_NO_SUPPORT, "CopyMessages: that folder holds no messages.");
    // A plain copy just reads the source, so the source needs to be writable for a move alone.
    if (!target->writable_ || ((ulFlags & MESSAGE_MOVE) && !writable_))
        return fail(MAPI_E_NO_ACCESS, "CopyMessages: a folder was opened read-only.");
    bool complete = true;
    for (ULONG i = 0; i < lpMsgList->cValues; ++i) {
        std::optional<std::string> name = messageNameOf(lpMsgList->lpbin[i]);
        std::optional<MaildirMessage> file = name ? source->find(*name) : std::nullopt;
        std::string contents;
        // The order matters: the source file is removed only after its contents were read and
        // delivered, so a failure on the way never loses the message. If the removal itself fails,
        // both files remain. With three entries of which the second cannot be read, the first and
        // third are still copied and the result is MAPI_W_PARTIAL_COMPLETION.
        if (!file || !readWholeFile(file->file, contents) || !destination->deliver(contents, file->flags) ||
            ((ulFlags & MESSAGE_MOVE) && !source->remove(*name)))
            complete = false;
    }
    return complete ? planned : MAPI_W_PARTIAL_COMPLETION;
}

// Removes the files outright, with or without DELETE_HARD_DELETE. An entry that is already gone
// counts as a failure.
HRESULT MailFolderObject::DeleteMessages(LPENTRYLIST lpMsgList, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags) {
    HRESULT planned = enter("DeleteMessages");
    if (FAILED(planned)) return planned;
    // A null array is accepted when the count is 0, as nothing is read from it then.
    if (!lpMsgList || (lpMsgList->cValues && !lpMsgList->lpbin))
        return fail(MAPI_E_INVALID_PARAMETER, "DeleteMessages: no entry list.");
    if (ulFlags & ~(MESSAGE_DIALOG | DELETE_HARD_DELETE))
        return fail(MAPI_E_UNKNOWN_FLAGS, "DeleteMessages: unknown flags.");
    if (!writable_) return fail(MAPI_E_NO_ACCESS, "DeleteMessages: the folder was opened read-only.");
    std::optional<MaildirFolder> maildir = maildirOf(*context_, access_.store, folder_);
    bool complete = true;
    for (ULONG i = 0; i < lpMsgList->cValues; ++i) {
        std::optional<std::string> name = messageNameOf(lpMsgList->lpbin[i]);
        // Without a Maildir each entry counts as failed, while an empty list still succeeds.
        if (!maildir || !name || !maildir->remove(*name)) complete = false;
    }
    return complete ? planned : MAPI_W_PARTIAL_COMPLETION;
}

HRESULT MailFolderObject::CreateFolder(ULONG, LPTSTR, LPTSTR, LPCIID, ULONG, LPMAPIFOLDER* lppFolder) {
    if (lppFolder) *lppFolder = nullptr;
    return unsupported("CreateFolder");
}

HRESULT MailFolderObject::CopyFolder(ULONG, LPENTRYID, LPCIID, LPVOID, LPTSTR, ULONG_PTR, LPMAPIPROGRESS, ULONG) {
    return unsupported("CopyFolder");
}

HRESULT MailFolderObject::DeleteFolder(ULONG, LPENTRYID, ULONG_PTR, LPMAPIPROGRESS, ULONG) {
    return unsupported("DeleteFolder");
}

// Marks messages read or unread by setting or clearing the Maildir flag S, which renames their
// files.
HRESULT MailFolderObject::SetReadFlags(LPENTRYLIST lpMsgList, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags) {
    HRESULT planned = enter("SetReadFlags");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kReadFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "SetReadFlags: unknown flags.");
    if ((ulFlags & SUPPRESS_RECEIPT) && (ulFlags & CLEAR_READ_FLAG))
        return fail(MAPI_E_INVALID_PARAMETER, "SetReadFlags: SUPPRESS_RECEIPT with CLEAR_READ_FLAG.");
    std::optional<MaildirFolder> maildir = maildirOf(*context_, access_.store, folder_);
    // Nothing to mark in a folder without a Maildir, which is a success here, unlike in
    // CreateMessage.
    if (!maildir) return planned;
    bool read = !(ulFlags & CLEAR_READ_FLAG);
    bool complete = true;
    // A null list means all messages of the folder; a list with a count of 0 means none.
    if (!lpMsgList) {
        for (const MaildirMessage& file : maildir->messages())
            if (!maildir->setFlag(file.uniqueName, 'S', read)) complete = false;
    } else {
        for (ULONG i = 0; i < lpMsgList->cValues; ++i) {
            std::optional<std::string> name = messageNameOf(lpMsgList->lpbin[i]);
            if (!name || !maildir->setFlag(*name, 'S', read)) complete = false;
        }
    }
    return complete ? planned : MAPI_W_PARTIAL_COMPLETION;
}

HRESULT MailFolderObject::GetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG* lpulMessageStatus) {
    if (lpulMessageStatus) *lpulMessageStatus = 0;
    return unsupported("GetMessageStatus");
}

HRESULT MailFolderObject::SetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG, ULONG* lpulOldStatus) {
    if (lpulOldStatus) *lpulOldStatus = 0;
    return unsupported("SetMessageStatus");
}

HRESULT MailFolderObject::SaveContentsSort(LPSSortOrderSet, ULONG) { return unsupported("SaveContentsSort"); }

// A folder without a Maildir counts as already empty, but a read-only one is refused before that
// is looked at.
HRESULT MailFolderObject::EmptyFolder(ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags) {
    HRESULT planned = enter("EmptyFolder");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kFolderEmptyFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "EmptyFolder: unknown flags.");
    if (!writable_) return fail(MAPI_E_NO_ACCESS, "EmptyFolder: the folder was opened read-only.");
    std::optional<MaildirFolder> maildir = maildirOf(*context_, access_.store, folder_);
    if (!maildir) return planned;
    bool complete = true;
    // messages() returns its own copy of the list, so removing files does not disturb the loop.
    for (const MaildirMessage& file : maildir->messages())
        if (!maildir->remove(file.uniqueName)) complete = false;
    return complete ? planned : MAPI_W_PARTIAL_COMPLETION;
}

}  // namespace mapiemu
