// The outgoing message: its composition, and the send that turns it into a
// MAPI message in the Outbox, resolves its recipients and submits it.
#include <cstdio>

#include "mapihelpers/mailbox_logoff.h"
#include "mapihelpers/tokens.h"
#include "session/address_list.h"
#include "session/mapi_session.h"

namespace {

// The part of a path after its last backslash, or the whole path.
const char* attachmentFileName(const char* path) {
    const char* name = path;
    for (const char* cursor = path; *cursor; ++cursor) {
        if (*cursor == '\\') name = cursor + 1;
    }
    return name;
}

LPSTR textValue(const OwnedText& text) { return const_cast<LPSTR>(text ? text->c_str() : ""); }

}  // namespace

void MapiSession::addTo(const char* address) {
    recipients.push_back({address, MAPI_TO});
    recipientCount = static_cast<int>(recipients.size());
}

void MapiSession::addCc(const char* address) {
    recipients.push_back({address, MAPI_CC});
    recipientCount = static_cast<int>(recipients.size());
}

void MapiSession::addBcc(const char* address) {
    recipients.push_back({address, MAPI_BCC});
    recipientCount = static_cast<int>(recipients.size());
}

void MapiSession::clearRecipients() {
    recipients.clear();
    recipientCount = 0;
}

void MapiSession::setSubject(const char* text) { subjectText = std::string(text); }

void MapiSession::setBody(const char* text) { bodyText = std::string(text); }

void MapiSession::addAttachment(const char* path) {
    if (attachmentPaths.empty())
        attachmentPathList = path;
    else
        attachmentPathList.append(";").append(path);
    attachmentPaths.push_back(path);
    attachmentCount = static_cast<int>(attachmentPaths.size());
}

void MapiSession::clearAttachments() {
    attachmentPaths.clear();
    attachmentCount = 0;
}

void MapiSession::send() {
    checkState(Requirement::RequireInitialized, "send");
    if (!loggedOn) throw kNotLoggedOn;

    // Every send composes a new message.
    openMessage.reset();
    if (!attachmentPaths.empty()) attachFiles();
    if (!openMessage) {
        lastResult = outbox->CreateMessage(nullptr, 0, openMessage.put());
        reportMapiError("CreateMessage", kSendFailed);
    }

    SPropValue messageProps[8] = {};
    messageProps[0].ulPropTag = PR_SUBJECT;
    messageProps[0].Value.lpszA = textValue(subjectText);
    messageProps[1].ulPropTag = PR_BODY;
    messageProps[1].Value.lpszA = textValue(bodyText);
    messageProps[2].ulPropTag = PR_DELETE_AFTER_SUBMIT;
    messageProps[2].Value.b = TRUE;
    messageProps[3].ulPropTag = PR_IPM_SENTMAIL_ENTRYID;
    messageProps[3].Value.bin = sentMailEntryId->Value.bin;
    messageProps[4].ulPropTag = PR_STATUS_CODE;
    messageProps[4].Value.l = 0x00700001;
    messageProps[5].ulPropTag = PR_RESOURCE_METHODS;
    messageProps[5].Value.l = 8;
    messageProps[6].ulPropTag = PR_RESOURCE_TYPE;
    messageProps[6].Value.l = 37;
    messageProps[7].ulPropTag = PR_ATTACH_NUM;
    messageProps[7].Value.l = attachmentCount;
    lastResult = openMessage->SetProps(8, messageProps, nullptr);
    reportMapiError("SetProps", kSendFailed);

    AddressList addressList;
    lastResult = addressList.allocate(static_cast<ULONG>(recipientCount));
    reportMapiError("MAPIAllocateBuffer", kSendFailed);
    for (ULONG index = 0; index < static_cast<ULONG>(recipientCount); ++index) {
        LPSPropValue values = nullptr;
        lastResult = addressList.allocateValues(index, 3, &values);
        reportMapiError("MAPIAllocateBuffer", kSendFailed);
        values[0].ulPropTag = PR_DISPLAY_NAME;
        values[0].Value.lpszA = const_cast<LPSTR>(recipients[index].address.c_str());
        values[1].ulPropTag = PR_RECIPIENT_TYPE;
        values[1].Value.l = recipients[index].type;
        values[2].ulPropTag = PR_ADDRTYPE;
        values[2].Value.lpszA = const_cast<LPSTR>("EX");
    }

    MapiObject<IAddrBook> addressBook;
    lastResult = mapiSession->OpenAddressBook(0, nullptr, AB_NO_DIALOG, addressBook.put());
    reportMapiError("OpenAddressBook", kSendFailed);

    lastResult = addressBook->ResolveName(0, 0, nullptr, addressList.get());
    reportMapiError("ResolveName", kSendFailed);

    lastResult = openMessage->ModifyRecipients(0, addressList.get());
    reportMapiError("ModifyRecipients", kSendFailed);

    // Only a failure matters: the identity itself is not used.
    ULONG identitySize = 0;
    MapiBuffer<ENTRYID> identity;
    lastResult = mapiSession->QueryIdentity(&identitySize, identity.put());
    reportMapiError("QueryIdentity", kSendFailed);

    lastResult = openMessage->SaveChanges(KEEP_OPEN_READWRITE);
    reportMapiError("SaveChanges", kSendFailed);

    lastResult = openMessage->SubmitMessage(FORCE_SUBMIT);
    reportMapiError("SubmitMessage", kSendFailed);

    LPMDB loggingOff = privateStore.release();
    lastResult = HrMailboxLogoff(&loggingOff);
    privateStore.reset(loggingOff);
    reportMapiError("HrMailboxLogoff", kSendFailed);

    addressBook.reset();
    addressList.reset();
    mailboxView = SentView;
    clearRecipients();
    clearAttachments();
}

void MapiSession::attachFiles() {
    if (!openMessage) {
        lastResult = outbox->CreateMessage(nullptr, 0, openMessage.put());
        reportMapiError("CreateMessage", kAttachmentProblem);
    }

    ULONG pathCount = 0;
    MapiBuffer<LPSTR> paths;
    lastResult = HrStrTokAll(attachmentPathList.c_str(), ";", &pathCount, paths.put());
    reportMapiError("HrStrTokAll", kAttachmentProblem);
    attachmentCount = static_cast<int>(pathCount);

    MapiObject<IAttach> attachment;
    for (ULONG index = 0; index < pathCount; ++index) {
        LPSTR path = paths.get()[index];
        attachment.reset();
        ULONG attachmentNumber = 0;
        lastResult = openMessage->CreateAttach(nullptr, 0, &attachmentNumber, attachment.put());
        reportMapiError("CreateAttach", kAttachmentProblem);

        LPSTR fileName = const_cast<LPSTR>(attachmentFileName(path));
        std::printf("file: %s %s\n", fileName, path);
        std::fflush(stdout);
        SPropValue attachmentProps[4] = {};
        attachmentProps[0].ulPropTag = PR_ATTACH_METHOD;
        attachmentProps[0].Value.l = ATTACH_BY_VALUE;
        attachmentProps[1].ulPropTag = PR_ATTACH_FILENAME;
        attachmentProps[1].Value.lpszA = fileName;
        attachmentProps[2].ulPropTag = PR_ATTACH_LONG_FILENAME;
        attachmentProps[2].Value.lpszA = fileName;
        attachmentProps[3].ulPropTag = PR_ATTACH_PATHNAME;
        attachmentProps[3].Value.lpszA = path;
        lastResult = attachment->SetProps(4, attachmentProps, nullptr);
        reportMapiError("SetProps", kAttachmentProblem);

        MapiObject<IStream> attachmentStream;
        lastResult = attachment->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0,
                                              MAPI_MODIFY | MAPI_CREATE | MAPI_DEFERRED_ERRORS,
                                              attachmentStream.putUnknown());
        reportMapiError("OpenProperty", kAttachmentProblem);

        MapiObject<IStream> fileStream;
        lastResult = OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, 0, path, nullptr, fileStream.put());
        if (FAILED(lastResult)) {
            char detail[256];
            std::snprintf(detail, sizeof detail, "OpenStreamOnFile (%s)", path);
            setDetail(detail);
            failedCallResult = lastResult;
            throw kAttachmentProblem;
        }

        STATSTG fileStatus = {};
        lastResult = fileStream->Stat(&fileStatus, STATFLAG_NONAME);
        reportMapiError("Stat", kAttachmentProblem);

        lastResult = fileStream->CopyTo(attachmentStream.get(), fileStatus.cbSize, nullptr, nullptr);
        reportMapiError("CopyTo", kAttachmentProblem);

        lastResult = attachmentStream->Commit(STGC_OVERWRITE);
        reportMapiError("Commit", kAttachmentProblem);

        lastResult = attachment->SaveChanges(FORCE_SAVE);
        reportMapiError("SaveChanges", kAttachmentProblem);
    }
}
