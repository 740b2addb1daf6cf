// The outgoing message: its composition, and the send that turns it into a
// MAPI message in the Outbox, resolves its recipients and submits it.
#include <cstdio>

#include "mapihelpers/mailbox_logoff.h"
#include "mapihelpers/tokens.h"
#include "session/address_list.h"
#include "session/mapi_session.h"

namespace {

// The part of a path after its last backslash, or the whole path.
const char* fileNameInPath(const char* path) {
    const char* name = path;
    for (const char* cursor = path; *cursor; ++cursor) {
        if (*cursor == '\\') name = cursor + 1;
    }
    return name;
}

LPSTR textValue(const OwnedText& text) { return const_cast<LPSTR>(text ? text->c_str() : ""); }

std::string joinedPaths(const std::vector<std::string>& paths) {
    std::string joined;
    for (const std::string& path : paths) {
        if (&path != &paths.front()) joined += ';';
        joined += path;
    }
    return joined;
}

// The spooler's own status values, set on the message: they ask for the
// outbound queue to be flushed at once rather than at the next poll.
constexpr LONG kSpoolerStatusCode =
    static_cast<LONG>(STATUS_AVAILABLE | STATUS_OUTBOUND_ENABLED | STATUS_OUTBOUND_ACTIVE | STATUS_OUTBOUND_FLUSH);
constexpr LONG kSpoolerResourceMethods = static_cast<LONG>(STATUS_FLUSH_QUEUES);
constexpr LONG kSpoolerResourceType = static_cast<LONG>(MAPI_SPOOLER);

constexpr ULONG kMessagePropertyCount = 8;
constexpr ULONG kAttachmentPropertyCount = 4;
constexpr ULONG kRecipientValueCount = 3;

}  // namespace

void MapiSession::addRecipient(const char* address, LONG type) {
    recipients.push_back({address, type});
    recipientCount = static_cast<int>(recipients.size());
}

void MapiSession::addTo(const char* address) { addRecipient(address, MAPI_TO); }

void MapiSession::addCc(const char* address) { addRecipient(address, MAPI_CC); }

void MapiSession::addBcc(const char* address) { addRecipient(address, MAPI_BCC); }

void MapiSession::clearRecipients() {
    recipients.clear();
    recipientCount = 0;
}

void MapiSession::setSubject(const char* text) { subjectText = std::string(text); }

void MapiSession::setBody(const char* text) { bodyText = std::string(text); }

void MapiSession::addAttachment(const char* path) {
    attachmentPaths.push_back(path);
    attachmentCount = static_cast<int>(attachmentPaths.size());
}

void MapiSession::clearAttachments() {
    attachmentPaths.clear();
    attachmentCount = 0;
}

void MapiSession::send() {
    // "Initialised" before "logged on", unlike read: a session never started
    // answers code 10 here.
    checkState(Requirement::RequireInitialized, "send");
    if (!loggedOn) fail(kNotLoggedOn, "send");

    // Every send composes a new message.
    openMessage.reset();
    if (!attachmentPaths.empty()) attachFiles();
    createMessage(kSendFailed);
    setMessageProperties();

    AddressList addressList;
    MapiObject<IAddrBook> addressBook;
    resolveRecipients(addressList, addressBook);
    submitMessage();
    check(HrMailboxLogoff(privateStore), "HrMailboxLogoff", kSendFailed);

    addressBook.reset();
    addressList.reset();
    mailboxView = SentView;
    clearRecipients();
    clearAttachments();
}

// The attachment step creates the message under its own code, the send
// under its own: the same call, two failures the caller tells apart.
void MapiSession::createMessage(int code) {
    if (openMessage) return;
    check(outbox->CreateMessage(nullptr, 0, openMessage.put()), "CreateMessage", code);
}

void MapiSession::setMessageProperties() {
    SPropValue messageProps[kMessagePropertyCount + 1] = {};
    messageProps[0].ulPropTag = PR_SUBJECT;
    messageProps[0].Value.lpszA = textValue(subjectText);
    messageProps[1].ulPropTag = PR_BODY;
    messageProps[1].Value.lpszA = textValue(bodyText);
    messageProps[2].ulPropTag = PR_DELETE_AFTER_SUBMIT;
    messageProps[2].Value.b = keepSentCopy ? FALSE : TRUE;
    // The store's own tag, not PR_SENTMAIL_ENTRYID: the transport does not
    // act on it, so with PR_DELETE_AFTER_SUBMIT no copy stays in Sent Items.
    messageProps[3].ulPropTag = PR_IPM_SENTMAIL_ENTRYID;
    messageProps[3].Value.bin = sentMailEntryId->Value.bin;
    messageProps[4].ulPropTag = PR_STATUS_CODE;
    messageProps[4].Value.l = kSpoolerStatusCode;
    messageProps[5].ulPropTag = PR_RESOURCE_METHODS;
    messageProps[5].Value.l = kSpoolerResourceMethods;
    messageProps[6].ulPropTag = PR_RESOURCE_TYPE;
    messageProps[6].Value.l = kSpoolerResourceType;
    messageProps[7].ulPropTag = PR_ATTACH_NUM;
    messageProps[7].Value.l = attachmentCount;
    ULONG propCount = kMessagePropertyCount;
    if (keepSentCopy) {
        // The transport moves a submitted message to the folder this names.
        messageProps[propCount].ulPropTag = PR_SENTMAIL_ENTRYID;
        messageProps[propCount].Value.bin = sentMailEntryId->Value.bin;
        ++propCount;
    }
    check(openMessage->SetProps(propCount, messageProps, nullptr), "SetProps", kSendFailed);
}

// The recipients as the address book resolves them, put on the message.
void MapiSession::resolveRecipients(AddressList& addressList, MapiObject<IAddrBook>& addressBook) {
    check(addressList.allocate(static_cast<ULONG>(recipientCount)), "MAPIAllocateBuffer", kSendFailed);
    for (ULONG index = 0; index < static_cast<ULONG>(recipientCount); ++index) {
        LPSPropValue values = nullptr;
        check(addressList.allocateValues(index, kRecipientValueCount, &values), "MAPIAllocateBuffer", kSendFailed);
        values[0].ulPropTag = PR_DISPLAY_NAME;
        values[0].Value.lpszA = const_cast<LPSTR>(recipients[index].address.c_str());
        values[1].ulPropTag = PR_RECIPIENT_TYPE;
        values[1].Value.l = recipients[index].type;
        values[2].ulPropTag = PR_ADDRTYPE;
        values[2].Value.lpszA = const_cast<LPSTR>("EX");
    }

    check(mapiSession->OpenAddressBook(0, nullptr, AB_NO_DIALOG, addressBook.put()), "OpenAddressBook", kSendFailed);
    check(addressBook->ResolveName(0, 0, nullptr, addressList.get()), "ResolveName", kSendFailed);
    check(openMessage->ModifyRecipients(0, addressList.get()), "ModifyRecipients", kSendFailed);
}

void MapiSession::submitMessage() {
    // Only a failure matters: the identity itself is not used.
    ULONG identitySize = 0;
    MapiBuffer<ENTRYID> identity;
    check(mapiSession->QueryIdentity(&identitySize, identity.put()), "QueryIdentity", kSendFailed);

    check(openMessage->SaveChanges(KEEP_OPEN_READWRITE), "SaveChanges", kSendFailed);
    check(openMessage->SubmitMessage(FORCE_SUBMIT), "SubmitMessage", kSendFailed);
}

void MapiSession::sendKeepingSentCopy() {
    keepSentCopy = true;
    try {
        send();
    } catch (...) {
        keepSentCopy = false;
        throw;
    }
    keepSentCopy = false;
}

void MapiSession::attachFiles() {
    createMessage(kAttachmentProblem);

    ULONG pathCount = 0;
    MapiBuffer<LPSTR> paths;
    check(HrStrTokAll(joinedPaths(attachmentPaths).c_str(), ";", &pathCount, paths.put()), "HrStrTokAll",
          kAttachmentProblem);
    attachmentCount = static_cast<int>(pathCount);

    // Each attachment is let go when the next is made, the last with the step.
    MapiObject<IAttach> attachment;
    for (ULONG index = 0; index < pathCount; ++index) attachFile(paths.get()[index], attachment);
}

void MapiSession::attachFile(LPSTR path, MapiObject<IAttach>& attachment) {
    attachment.reset();
    ULONG attachmentNumber = 0;
    check(openMessage->CreateAttach(nullptr, 0, &attachmentNumber, attachment.put()), "CreateAttach",
          kAttachmentProblem);

    LPSTR fileName = const_cast<LPSTR>(fileNameInPath(path));
    std::printf("file: %s %s\n", fileName, path);
    std::fflush(stdout);
    SPropValue attachmentProps[kAttachmentPropertyCount] = {};
    attachmentProps[0].ulPropTag = PR_ATTACH_METHOD;
    attachmentProps[0].Value.l = ATTACH_BY_VALUE;
    attachmentProps[1].ulPropTag = PR_ATTACH_FILENAME;
    attachmentProps[1].Value.lpszA = fileName;
    attachmentProps[2].ulPropTag = PR_ATTACH_LONG_FILENAME;
    attachmentProps[2].Value.lpszA = fileName;
    attachmentProps[3].ulPropTag = PR_ATTACH_PATHNAME;
    attachmentProps[3].Value.lpszA = path;
    check(attachment->SetProps(kAttachmentPropertyCount, attachmentProps, nullptr), "SetProps", kAttachmentProblem);

    saveFileInto(attachment.get(), path);
}

// The file's bytes as the attachment's data, and the attachment saved.
void MapiSession::saveFileInto(IAttach* attachment, LPSTR path) {
    MapiObject<IStream> attachmentStream;
    check(attachment->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0,
                                   MAPI_MODIFY | MAPI_CREATE | MAPI_DEFERRED_ERRORS, attachmentStream.putUnknown()),
          "OpenProperty", kAttachmentProblem);

    MapiObject<IStream> fileStream;
    lastResult = OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, 0, path, nullptr, fileStream.put());
    if (FAILED(lastResult)) {
        // The path, not the result text: what the caller can mend is the file.
        char detail[256];
        std::snprintf(detail, sizeof detail, "OpenStreamOnFile (%s)", path);
        fail(kAttachmentProblem, detail, lastResult);
    }

    STATSTG fileStatus = {};
    check(fileStream->Stat(&fileStatus, STATFLAG_NONAME), "Stat", kAttachmentProblem);
    check(fileStream->CopyTo(attachmentStream.get(), fileStatus.cbSize, nullptr, nullptr), "CopyTo",
          kAttachmentProblem);
    check(attachmentStream->Commit(STGC_OVERWRITE), "Commit", kAttachmentProblem);
    check(attachment->SaveChanges(FORCE_SAVE), "SaveChanges", kAttachmentProblem);
}
