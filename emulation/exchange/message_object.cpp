/*
 * Answers the MAPI calls on one message by working on its content in memory, which goes to a file
 * in a maildir folder only on a save or a submission. An edit such as SetProps passes through
 * checkChangeable, changes content_ and sets dirty_; writeToFolder later delivers a new file or
 * rewrites the existing one. The flags isNew_, writable_, closed_ and submitted_ decide what is
 * still allowed, and a submitted message refuses reads as well as edits. The read state takes a
 * shorter way: SetReadFlag puts it on an existing file at once.
 */
#include "emulation/exchange/message_object.h"

#include <algorithm>

#include "emulation/core/table.h"
#include "emulation/exchange/attachment_object.h"
#include "emulation/exchange/message_file.h"
#include "emulation/exchange/property_streams.h"
#include "emulation/exchange/transport.h"

namespace mapiemu {

namespace {

constexpr ULONG kReadFlagFlags = SUPPRESS_RECEIPT | CLEAR_READ_FLAG | MAPI_DEFERRED_ERRORS | GENERATE_RECEIPT_ONLY |
                                 CLEAR_RN_PENDING | CLEAR_NRN_PENDING;
// FORCE_SAVE and MAPI_DEFERRED_ERRORS are accepted, but SaveChanges does nothing different for
// them.
constexpr ULONG kSaveFlags = KEEP_OPEN_READONLY | KEEP_OPEN_READWRITE | FORCE_SAVE | MAPI_DEFERRED_ERRORS;

const std::vector<ULONG> kAttachmentColumns = {PR_ATTACH_NUM,  PR_ATTACH_METHOD,      PR_ATTACH_LONG_FILENAME,
                                               PR_ATTACH_FILENAME, PR_ATTACH_SIZE, PR_RENDERING_POSITION,
                                               PR_DISPLAY_NAME};
const std::vector<ULONG> kRecipientColumns = {PR_ROWID,         PR_DISPLAY_NAME, PR_RECIPIENT_TYPE, PR_ADDRTYPE,
                                              PR_EMAIL_ADDRESS, PR_ENTRYID,      PR_SMTP_ADDRESS,   PR_SEARCH_KEY,
                                              PR_OBJECT_TYPE,   PR_DISPLAY_TYPE};

// A table asked for with MAPI_UNICODE has its texts in their wide form.
std::vector<ULONG> columnsOf(const std::vector<ULONG>& columns, ULONG flags) {
    // Works on a copy, so the shared column lists stay as they are. Only the type half of a tag
    // changes: 0x3001001E becomes 0x3001001F, the same property as wide text.
    std::vector<ULONG> chosen = columns;
    if (flags & MAPI_UNICODE)
        for (ULONG& tag : chosen)
            if (PROP_TYPE(tag) == PT_STRING8) tag = CHANGE_PROP_TYPE(tag, PT_UNICODE);
    return chosen;
}

// A recipient row from an address list entry; PR_ROWID is the message's.
PropertyBag recipientOf(const ADRENTRY& entry) {
    PropertyBag row;
    for (ULONG i = 0; i < entry.cValues; ++i) {
        Property property;
        ULONG type = PROP_TYPE(entry.rgPropVals[i].ulPropTag);
        // Values of type PT_ERROR and PT_NULL say that there is no value, so they must not become
        // properties of the row. Computed properties are left out as well.
        if (type == PT_ERROR || type == PT_NULL || isComputedRecipientProperty(entry.rgPropVals[i].ulPropTag)) continue;
        if (Property::fromValue(entry.rgPropVals[i], property)) row.set(std::move(property));
    }
    // An entry that names no recipient type counts as a "To" recipient.
    if (!row.find(PR_RECIPIENT_TYPE)) row.set(Property::integer(PR_RECIPIENT_TYPE, MAPI_TO));
    return row;
}

// Empty when the entry has no PR_ROWID; applyRecipientChanges then treats it like an id that no
// recipient has.
std::optional<LONG> rowIdOf(const ADRENTRY& entry) {
    for (ULONG i = 0; i < entry.cValues; ++i)
        if (entry.rgPropVals[i].ulPropTag == PR_ROWID) return entry.rgPropVals[i].Value.l;
    return std::nullopt;
}

}  // namespace

MessageObject::MessageObject(std::shared_ptr<LogonContext> context, StoreAccess access, MessagePlace place,
                             MessageContent content, bool writable, bool isNew)
    : PropObject(std::move(context), "IMessage"),
      access_(std::move(access)),
      place_(std::move(place)),
      content_(std::move(content)),
      writable_(writable),
      isNew_(isNew) {
    // Goes by the highest number, not by the count: with attachments 0 and 4 the next one gets at
    // least 5, where the count of 2 could in time lead to a number already taken.
    for (const AttachmentContent& attachment : content_.attachments)
        nextAttachmentNumber_ = std::max(nextAttachmentNumber_, attachment.number + 1);
    // Counts on the loaded recipients being numbered from 0 without gaps: with rows 0, 1 and 2 the
    // next id is 3.
    nextRowId_ = static_cast<LONG>(content_.recipients.size());
}

HRESULT MessageObject::open(const std::shared_ptr<LogonContext>& context, const StoreAccess& access,
                            StoreFolder folder, const std::string& uniqueName, bool writable, MessageObject** message) {
    *message = nullptr;
    // A missing folder and a missing message both end as MAPI_E_NOT_FOUND, with `*message` already
    // null.
    std::optional<MaildirFolder> maildir = maildirOf(*context, access.store, folder);
    std::optional<MaildirMessage> file = maildir ? maildir->find(uniqueName) : std::nullopt;
    if (!file) return MAPI_E_NOT_FOUND;
    MessagePlace place{access.store, folder, uniqueName, messageFlagsOf(*file), file};
    *message = new MessageObject(context, access, std::move(place),
                                 contentOf(loadStoredMessage(*file), context->directory()), writable, false);
    return S_OK;
}

MessageObject* MessageObject::create(const std::shared_ptr<LogonContext>& context, const StoreAccess& access,
                                     StoreFolder folder) {
    // The unique name is settled now, though no file exists until the first save: writeToFolder
    // delivers the message under this very name. A message starts out as a read, unsent draft.
    MessagePlace place{access.store, folder, newUniqueName(), MSGFLAG_READ | MSGFLAG_UNSENT, std::nullopt};
    MessageContent content;
    content.properties.set(Property::text(PR_MESSAGE_CLASS, "IPM.Note"));
    return new MessageObject(context, access, std::move(place), std::move(content), true, true);
}

MessageObject* MessageObject::embedded(const std::shared_ptr<LogonContext>& context, const StoreAccess& access,
                                       const std::string& contents) {
    // An attached message lies in no folder, so the name is empty and the Inbox only fills the
    // field. Marked as embedded below, it loses its ids in currentProperties and is refused by
    // writeToFolder.
    MessagePlace place{access.store, StoreFolder::Inbox, std::string(), MSGFLAG_READ, std::nullopt};
    auto* message = new MessageObject(context, access, std::move(place),
                                      contentOf(parseMessageFile(contents), context->directory()), false, false);
    message->isEmbedded_ = true;
    return message;
}

bool MessageObject::supportsInterface(REFIID riid) const {
    return sameIid(riid, IID_IMAPIProp) || sameIid(riid, IID_IMessage);
}

// Built afresh from the content and the place on each call, so edits and flag changes show without
// a save. A message that was saved and closed can still be read this way.
HRESULT MessageObject::currentProperties(PropertyBag& properties) {
    if (submitted_) return fail(MAPI_E_INVALID_OBJECT, "The message was submitted; only Release is left.");
    properties = messagePropertiesOf(content_, place_, writable_);
    if (isEmbedded_)
        for (ULONG tag : {PR_ENTRYID, PR_RECORD_KEY, PR_INSTANCE_KEY, PR_SEARCH_KEY, PR_PARENT_ENTRYID})
            properties.remove(tag);
    return S_OK;
}

// The gate for calls that edit or save. The order of the checks decides the error: a message saved
// and closed gives MAPI_E_INVALID_OBJECT even if it is also read-only, and MAPI_E_NO_ACCESS is
// left for one that is merely read-only.
HRESULT MessageObject::checkChangeable(const char* method) {
    std::string name = method;
    if (submitted_) return fail(MAPI_E_INVALID_OBJECT, name + ": the message was submitted; only Release is left.");
    if (closed_) return fail(MAPI_E_INVALID_OBJECT, name + ": the message was saved and closed.");
    if (!writable_) return fail(MAPI_E_NO_ACCESS, name + ": the message was opened read-only.");
    return S_OK;
}

// Takes in the state of one attachment, matched by its number: a known number is replaced where it
// stands, a new one goes to the end. An attachment from CreateAttach becomes part of the message
// only through this call. Nothing is checked here, so the caller must know that the message may be
// changed.
void MessageObject::keepAttachment(const AttachmentContent& attachment) {
    auto existing = std::find_if(content_.attachments.begin(), content_.attachments.end(),
                                 [&](const AttachmentContent& kept) { return kept.number == attachment.number; });
    if (existing != content_.attachments.end())
        *existing = attachment;
    else
        content_.attachments.push_back(attachment);
    dirty_ = true;
}

HRESULT MessageObject::SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) {
    // The success code from enter() is kept and returned at the end in place of a plain S_OK, so
    // that whatever it carries reaches the client. The other MAPI methods here do the same.
    HRESULT planned = enter("SetProps");
    if (FAILED(planned)) return planned;
    // Cleared before the checks that follow, so that the client finds null and not a stray pointer
    // when one of them fails.
    if (lppProblems) *lppProblems = nullptr;
    if (cValues && !lpPropArray) return fail(MAPI_E_INVALID_PARAMETER, "SetProps: no values.");
    HRESULT result = checkChangeable("SetProps");
    if (FAILED(result)) return result;
    // PR_MESSAGE_FLAGS is the client's only until the first save.
    bool isNew = isNew_;
    // Compared by property id, so the type in the client's tag makes no difference.
    auto isComputed = [isNew](ULONG tag) {
        if (PROP_ID(tag) == PROP_ID(PR_MESSAGE_FLAGS)) return !isNew;
        return isComputedMessageProperty(tag);
    };
    result = applySetProps(content_.properties, cValues, lpPropArray, isComputed, lppProblems);
    if (FAILED(result)) return fail(result, "SetProps: out of memory.");
    if (const Property* flags = content_.properties.find(PR_MESSAGE_FLAGS)) {
        // The flags live in place_, not among the properties, so they are moved over and then
        // removed. Only three bits are taken: 0x19 (read, unsent, has attachment) is kept as 0x09.
        // The new value replaces the old one, so a flag the client leaves out is cleared. `flags`
        // points into the bag and must be read before the removal.
        place_.messageFlags = static_cast<ULONG>(flags->number) & (MSGFLAG_READ | MSGFLAG_UNSENT | MSGFLAG_UNMODIFIED);
        content_.properties.remove(PR_MESSAGE_FLAGS);
    }
    dirty_ = true;
    return planned;
}

HRESULT MessageObject::DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) {
    HRESULT planned = enter("DeleteProps");
    if (FAILED(planned)) return planned;
    if (lppProblems) *lppProblems = nullptr;
    if (!lpPropTagArray) return fail(MAPI_E_INVALID_PARAMETER, "DeleteProps: no tags.");
    HRESULT result = checkChangeable("DeleteProps");
    if (FAILED(result)) return result;
    // Properties that are computed are not the client's to delete; the predicate lets
    // applyDeleteProps tell them apart.
    result = applyDeleteProps(content_.properties, lpPropTagArray, isComputedMessageProperty, lppProblems);
    if (FAILED(result)) return fail(result, "DeleteProps: out of memory.");
    dirty_ = true;
    return planned;
}

HRESULT MessageObject::OpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG, ULONG ulFlags, LPUNKNOWN* lppUnk) {
    HRESULT planned = enter("OpenProperty");
    if (FAILED(planned)) return planned;
    if (lppUnk) *lppUnk = nullptr;
    if (submitted_) return fail(MAPI_E_INVALID_OBJECT, "OpenProperty: the message was submitted.");
    // A plain read is still allowed after the message was saved and closed. Whether the message is
    // writable at all is left to openPropertyStream, which gets writable_.
    if ((ulFlags & MAPI_MODIFY) && (closed_ || isComputedMessageProperty(ulPropTag)))
        return fail(MAPI_E_NO_ACCESS, "OpenProperty: this property cannot be changed now.");
    std::string failure;
    HRESULT result = openPropertyStream(
        content_.properties, ulPropTag, lpiid, ulFlags, writable_,
        [self = heldReference(this)](const Property& value) {
            // Runs when the stream hands back its value, which then counts as an edit waiting for
            // a save. The held reference keeps the message alive for this even if the client has
            // released it.
            self->content_.properties.set(value);
            self->dirty_ = true;
        },
        lppUnk, failure);
    return FAILED(result) ? fail(result, failure) : planned;
}

HRESULT MessageObject::GetAttachmentTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = enter("GetAttachmentTable");
    if (FAILED(planned)) return planned;
    if (!lppTable) return fail(MAPI_E_INVALID_PARAMETER, "GetAttachmentTable: no place for the table.");
    *lppTable = nullptr;
    // MAPI_UNICODE is not only accepted but used: columnsOf picks the text columns by it.
    if (ulFlags & ~(MAPI_DEFERRED_ERRORS | MAPI_UNICODE))
        return fail(MAPI_E_UNKNOWN_FLAGS, "GetAttachmentTable: unknown flags.");
    if (submitted_) return fail(MAPI_E_INVALID_OBJECT, "GetAttachmentTable: the message was submitted.");
    *lppTable = new Table(
        [self = heldReference(this)] {
            // The table gets a function and not finished rows, so the rows show the attachments as
            // they are when it runs. The held reference lets the table outlive the client's own
            // hold on the message.
            std::vector<PropertyBag> rows;
            for (const AttachmentContent& attachment : self->content_.attachments)
                rows.push_back(attachmentPropertiesOf(attachment, false));
            return rows;
        },
        columnsOf(kAttachmentColumns, ulFlags));
    return planned;
}

HRESULT MessageObject::OpenAttach(ULONG ulAttachmentNum, LPCIID lpInterface, ULONG ulFlags, LPATTACH* lppAttach) {
    HRESULT planned = enter("OpenAttach");
    if (FAILED(planned)) return planned;
    if (!lppAttach) return fail(MAPI_E_INVALID_PARAMETER, "OpenAttach: no place for the attachment.");
    *lppAttach = nullptr;
    if (ulFlags & ~(MAPI_MODIFY | MAPI_DEFERRED_ERRORS | MAPI_BEST_ACCESS))
        return fail(MAPI_E_UNKNOWN_FLAGS, "OpenAttach: unknown flags.");
    // No interface at all means the usual one; a given one must be IAttachment or one of its
    // bases.
    if (lpInterface && !sameIid(*lpInterface, IID_IAttachment) && !sameIid(*lpInterface, IID_IMAPIProp) &&
        !sameIid(*lpInterface, IID_IUnknown))
        return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "OpenAttach: an attachment has no such interface.");
    if (submitted_) return fail(MAPI_E_INVALID_OBJECT, "OpenAttach: the message was submitted.");
    if ((ulFlags & MAPI_MODIFY) && !writable_)
        return fail(MAPI_E_NO_ACCESS, "OpenAttach: the message was opened read-only.");
    for (const AttachmentContent& attachment : content_.attachments)
        if (attachment.number == ulAttachmentNum) {
            // MAPI_BEST_ACCESS takes what can be had: on a read-only message it gives a read-only
            // attachment, where MAPI_MODIFY has already failed above. With neither flag the
            // attachment is read-only even if the message is writable.
            bool writable = writable_ && !closed_ && (ulFlags & (MAPI_MODIFY | MAPI_BEST_ACCESS));
            *lppAttach = new AttachmentObject(this, attachment, writable);
            return planned;
        }
    return fail(MAPI_E_NOT_FOUND, "OpenAttach: the message has no attachment of that number.");
}

HRESULT MessageObject::CreateAttach(LPCIID lpInterface, ULONG ulFlags, ULONG* lpulAttachmentNum,
                                    LPATTACH* lppAttach) {
    HRESULT planned = enter("CreateAttach");
    if (FAILED(planned)) return planned;
    if (!lppAttach || !lpulAttachmentNum) return fail(MAPI_E_INVALID_PARAMETER, "CreateAttach: a missing argument.");
    *lppAttach = nullptr;
    if (ulFlags & ~MAPI_DEFERRED_ERRORS) return fail(MAPI_E_UNKNOWN_FLAGS, "CreateAttach: unknown flags.");
    if (lpInterface && !sameIid(*lpInterface, IID_IAttachment) && !sameIid(*lpInterface, IID_IMAPIProp) &&
        !sameIid(*lpInterface, IID_IUnknown))
        return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "CreateAttach: an attachment has no such interface.");
    HRESULT result = checkChangeable("CreateAttach");
    if (FAILED(result)) return result;
    AttachmentContent attachment;
    // The number is used up even if the client drops the attachment, so it is not given out twice:
    // after 2 comes 3, whatever becomes of 2. Neither content_ nor dirty_ changes yet, as the
    // attachment joins the message only through keepAttachment.
    attachment.number = nextAttachmentNumber_++;
    attachment.properties.set(Property::integer(PR_ATTACH_METHOD, NO_ATTACHMENT));
    // In MAPI, -1 means that the attachment is not shown at a place in the body text.
    attachment.properties.set(Property::integer(PR_RENDERING_POSITION, -1));
    *lpulAttachmentNum = attachment.number;
    *lppAttach = new AttachmentObject(this, std::move(attachment), true);
    return planned;
}

HRESULT MessageObject::DeleteAttach(ULONG ulAttachmentNum, ULONG_PTR, LPMAPIPROGRESS, ULONG ulFlags) {
    HRESULT planned = enter("DeleteAttach");
    if (FAILED(planned)) return planned;
    // ATTACH_DIALOG is accepted, but no progress is shown.
    if (ulFlags & ~ATTACH_DIALOG) return fail(MAPI_E_UNKNOWN_FLAGS, "DeleteAttach: unknown flags.");
    HRESULT result = checkChangeable("DeleteAttach");
    if (FAILED(result)) return result;
    auto found = std::find_if(content_.attachments.begin(), content_.attachments.end(),
                              [&](const AttachmentContent& attachment) { return attachment.number == ulAttachmentNum; });
    if (found == content_.attachments.end())
        return fail(MAPI_E_NOT_FOUND, "DeleteAttach: the message has no attachment of that number.");
    // The other attachments keep their numbers, so those the client already holds stay valid. The
    // file changes only with the next save.
    content_.attachments.erase(found);
    dirty_ = true;
    return planned;
}

HRESULT MessageObject::GetRecipientTable(ULONG ulFlags, LPMAPITABLE* lppTable) {
    HRESULT planned = enter("GetRecipientTable");
    if (FAILED(planned)) return planned;
    if (!lppTable) return fail(MAPI_E_INVALID_PARAMETER, "GetRecipientTable: no place for the table.");
    *lppTable = nullptr;
    if (ulFlags & ~(MAPI_DEFERRED_ERRORS | MAPI_UNICODE))
        return fail(MAPI_E_UNKNOWN_FLAGS, "GetRecipientTable: unknown flags.");
    if (submitted_) return fail(MAPI_E_INVALID_OBJECT, "GetRecipientTable: the message was submitted.");
    *lppTable = new Table([self = heldReference(this)] { return self->content_.recipients; },
                          columnsOf(kRecipientColumns, ulFlags));
    return planned;
}

// Works directly on the recipients and may stop halfway through the list; ModifyRecipients puts
// the old state back in that case.
HRESULT MessageObject::applyRecipientChanges(ULONG ulFlags, const ADRLIST& mods) {
    std::vector<PropertyBag>& recipients = content_.recipients;
    // Looked up anew for each entry, because erasing or adding a row can make earlier iterators
    // invalid.
    auto withRowId = [&](LONG rowId) {
        return std::find_if(recipients.begin(), recipients.end(), [rowId](const PropertyBag& row) {
            const Property* id = row.find(PR_ROWID);
            return id && id->number == rowId;
        });
    };
    // No flag means that the list replaces all recipients, so the numbering starts again from 0.
    // The entries are then added by the last lines of the loop, as with MODRECIP_ADD.
    if (ulFlags == 0) {
        recipients.clear();
        nextRowId_ = 0;
    }
    for (ULONG i = 0; i < mods.cEntries; ++i) {
        const ADRENTRY& entry = mods.aEntries[i];
        // Entries a failed resolution left empty are skipped, as MAPI does.
        if (!entry.rgPropVals || entry.cValues == 0) continue;
        if (ulFlags & (MODRECIP_MODIFY | MODRECIP_REMOVE)) {
            std::optional<LONG> rowId = rowIdOf(entry);
            auto existing = rowId ? withRowId(*rowId) : recipients.end();
            if (existing == recipients.end())
                return fail(MAPI_E_NOT_FOUND, "ModifyRecipients: no recipient has that PR_ROWID.");
            if (ulFlags & MODRECIP_REMOVE) {
                recipients.erase(existing);
                continue;
            }
            // The new row takes the place of the old one as a whole: a property the entry does not
            // name is gone afterwards. Only the row id is carried over.
            PropertyBag row = recipientOf(entry);
            row.set(Property::integer(PR_ROWID, *rowId));
            *existing = std::move(row);
            continue;
        }
        PropertyBag row = recipientOf(entry);
        // The id comes from the message, whatever the entry says, and ids of removed rows are not
        // used again: with rows 0 to 2, removing 1 and then adding one gives 3.
        row.set(Property::integer(PR_ROWID, nextRowId_++));
        recipients.push_back(std::move(row));
    }
    return S_OK;
}

HRESULT MessageObject::ModifyRecipients(ULONG ulFlags, LPADRLIST lpMods) {
    HRESULT planned = enter("ModifyRecipients");
    if (FAILED(planned)) return planned;
    if (!lpMods) return fail(MAPI_E_INVALID_PARAMETER, "ModifyRecipients: no address list.");
    if (ulFlags & ~(MODRECIP_ADD | MODRECIP_MODIFY | MODRECIP_REMOVE))
        return fail(MAPI_E_UNKNOWN_FLAGS, "ModifyRecipients: unknown flags.");
    ULONG kinds = ulFlags & (MODRECIP_ADD | MODRECIP_MODIFY | MODRECIP_REMOVE);
    // Taking away 1 and masking clears the lowest set bit, so something is left only when two or
    // more kinds are set: ADD and MODIFY give 6 & 5 = 4, MODIFY alone gives 4 & 3 = 0. No kind at
    // all passes too and replaces the list.
    if (kinds & (kinds - 1))
        return fail(MAPI_E_INVALID_PARAMETER, "ModifyRecipients: more than one of ADD, MODIFY and REMOVE.");
    HRESULT result = checkChangeable("ModifyRecipients");
    if (FAILED(result)) return result;
    // A failure leaves the recipients as they were.
    std::vector<PropertyBag> before = content_.recipients;
    LONG rowIdBefore = nextRowId_;
    result = applyRecipientChanges(ulFlags, *lpMods);
    if (FAILED(result)) {
        content_.recipients = std::move(before);
        nextRowId_ = rowIdBefore;
        // applyRecipientChanges has already reported the failure through fail().
        return result;
    }
    dirty_ = true;
    return planned;
}

// Shared by SaveChanges and SubmitMessage, which put their own name before the text in `failure`.
// On an error isNew_ and dirty_ stay as they were, so another try does the same work again.
HRESULT MessageObject::writeToFolder(std::string& failure) {
    if (isEmbedded_) {
        failure = "attached messages are read-only";
        return MAPI_E_NO_ACCESS;
    }
    std::optional<MaildirFolder> maildir = maildirOf(*context_, place_.store, place_.folder);
    if (!maildir) {
        failure = "the folder is gone";
        return MAPI_E_NOT_FOUND;
    }
    std::string flags = maildirFlagsOf(place_.messageFlags);
    // A new file gets its flags with the delivery, while an existing one has them set one by one
    // below.
    if (isNew_) {
        std::string contents = composeMessageFile(storedMessageOf(content_, context_->directory()));
        if (!maildir->deliverAs(place_.uniqueName, contents, flags)) {
            failure = "the message file could not be written";
            return MAPI_E_DISK_ERROR;
        }
    } else {
        // A message deleted by someone else is not brought back by a save.
        if (!maildir->find(place_.uniqueName)) {
            failure = "the message was deleted meanwhile";
            return MAPI_E_OBJECT_DELETED;
        }
        // An unchanged message keeps its file as it came, byte for byte.
        if (dirty_ && !maildir->rewrite(place_.uniqueName,
                                        composeMessageFile(storedMessageOf(content_, context_->directory())))) {
            failure = "the message file could not be written";
            return MAPI_E_DISK_ERROR;
        }
        // Maildir marks a draft with D and a seen message with S. Only these two are brought into
        // line with place_; other flags on the file are not touched here.
        for (char flag : {'D', 'S'})
            if (!maildir->setFlag(place_.uniqueName, flag, flags.find(flag) != std::string::npos)) {
                failure = "the message file could not be renamed";
                return MAPI_E_DISK_ERROR;
            }
    }
    // From here on a save rewrites the file and does not deliver it again, and SetProps no longer
    // takes PR_MESSAGE_FLAGS.
    isNew_ = false;
    dirty_ = false;
    // Maildir keeps flags in the file's name, so the file may have been renamed and has to be
    // looked up again.
    place_.file = maildir->find(place_.uniqueName);
    return S_OK;
}

HRESULT MessageObject::SaveChanges(ULONG ulFlags) {
    HRESULT planned = enter("SaveChanges");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kSaveFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "SaveChanges: unknown flags.");
    HRESULT result = checkChangeable("SaveChanges");
    if (FAILED(result)) return result;
    std::string failure;
    result = writeToFolder(failure);
    if (FAILED(result)) return fail(result, "SaveChanges: " + failure + ".");
    // With both flags given, read-only wins. With neither, the message is closed to changes, but
    // its properties, tables and attachments can still be read.
    if (ulFlags & KEEP_OPEN_READONLY)
        writable_ = false;
    else if (!(ulFlags & KEEP_OPEN_READWRITE))
        closed_ = true;
    return planned;
}

HRESULT MessageObject::SetReadFlag(ULONG ulFlags) {
    HRESULT planned = enter("SetReadFlag");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kReadFlagFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "SetReadFlag: unknown flags.");
    if ((ulFlags & SUPPRESS_RECEIPT) && (ulFlags & CLEAR_READ_FLAG))
        return fail(MAPI_E_INVALID_PARAMETER, "SetReadFlag: SUPPRESS_RECEIPT with CLEAR_READ_FLAG.");
    // Only a submission is checked, not checkChangeable, so the read state can be set on a message
    // that was opened read-only or already saved and closed.
    if (submitted_) return fail(MAPI_E_INVALID_OBJECT, "SetReadFlag: the message was submitted.");
    // No receipts are kept here, so these requests succeed without changing the read state.
    if (ulFlags & (GENERATE_RECEIPT_ONLY | CLEAR_RN_PENDING | CLEAR_NRN_PENDING)) return planned;
    bool read = !(ulFlags & CLEAR_READ_FLAG);
    if (read)
        place_.messageFlags |= MSGFLAG_READ;
    else
        place_.messageFlags &= ~MSGFLAG_READ;
    // A new message has no file yet; its first save writes the flag from place_. For an attached
    // message the flag stays in memory.
    if (isNew_ || isEmbedded_) return planned;
    // The read state is the store's, kept at once without SaveChanges.
    std::optional<MaildirFolder> maildir = maildirOf(*context_, place_.store, place_.folder);
    if (!maildir || !maildir->setFlag(place_.uniqueName, 'S', read))
        return fail(MAPI_E_OBJECT_DELETED, "SetReadFlag: the message was deleted meanwhile.");
    // The flag is part of the file's name, so the old file entry may no longer fit.
    place_.file = maildir->find(place_.uniqueName);
    return planned;
}

HRESULT MessageObject::SubmitMessage(ULONG ulFlags) {
    HRESULT planned = enter("SubmitMessage");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~FORCE_SUBMIT) return fail(MAPI_E_UNKNOWN_FLAGS, "SubmitMessage: unknown flags.");
    HRESULT result = checkChangeable("SubmitMessage");
    if (FAILED(result)) return result;
    if (isEmbedded_) return fail(MAPI_E_NO_SUPPORT, "SubmitMessage: an attached message cannot be sent.");
    if (content_.recipients.empty()) return fail(MAPI_E_NO_RECIPIENTS, "SubmitMessage: the message has no recipients.");

    // Saved first, so a failed delivery leaves the message where it was.
    std::string failure;
    result = writeToFolder(failure);
    if (FAILED(result)) return fail(result, "SubmitMessage: " + failure + ".");
    // Without a transport the message waits in its folder, as MAPI's spooler
    // keeps it until one can take it.
    if (!context_->exchange) {
        // Submitted all the same from the client's view: every later call that checks this flag is
        // refused.
        submitted_ = true;
        return planned;
    }
    StoredMessage message = storedMessageOf(content_, context_->directory());
    if (!submitMessage(*context_, std::move(message), {place_.store, place_.folder, place_.uniqueName}, failure))
        return fail(MAPI_E_NETWORK_ERROR, "SubmitMessage: " + failure);
    // Set only after the transport took the message. When it fails, the message stays open for
    // changes and can be submitted again.
    submitted_ = true;
    return planned;
}

}  // namespace mapiemu
