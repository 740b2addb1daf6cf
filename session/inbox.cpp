// The Inbox snapshot and the questions asked of one received message by its
// index in it.
#include <string>

#include "mapihelpers/folder_paths.h"
#include "session/mapi_session.h"
#include "session/row_values.h"

namespace {

// The snapshot's columns; the accessors find each value at its index here.
enum InboxColumn : ULONG {
    kEntryIdColumn,
    kMessageFlagsColumn,
    kSenderNameColumn,
    kBodyColumn,
    kDeliveryTimeColumn,
    kSubjectColumn,
    kAttachNumColumn,
    // The object API's: a store of 8-bit texts only goes without them.
    kSubjectWideColumn,
    kSenderNameWideColumn,
    kInboxColumnCount
};

LPSPropTagArray inboxColumns() {
    static SizedSPropTagArray(kInboxColumnCount, columns) = {
        kInboxColumnCount,
        {PR_ENTRYID, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_BODY, PR_MESSAGE_DELIVERY_TIME, PR_SUBJECT, PR_ATTACH_NUM,
         PR_SUBJECT_W, PR_SENDER_NAME_W}};
    return reinterpret_cast<LPSPropTagArray>(&columns);
}

LPSPropTagArray ansiInboxColumns() {
    static SizedSPropTagArray(kSubjectWideColumn, columns) = {
        kSubjectWideColumn,
        {PR_ENTRYID, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_BODY, PR_MESSAGE_DELIVERY_TIME, PR_SUBJECT, PR_ATTACH_NUM}};
    return reinterpret_cast<LPSPropTagArray>(&columns);
}

bool isUnreadRow(const SRow& row) {
    const SPropValue* flags = columnValue(row, kMessageFlagsColumn, PR_MESSAGE_FLAGS);
    return flags && (flags->Value.ul & MSGFLAG_READ) == 0;
}

// The contents table reports a message without a body with this error value.
bool hasNoBody(const SRow& row) {
    const SPropValue* body = columnValue(row, kBodyColumn, CHANGE_PROP_TYPE(PR_BODY, PT_ERROR));
    return body && body->Value.err == MAPI_E_NOT_FOUND;
}

// Stream reads of a long body come in pieces of this size; a shorter piece
// is the last.
constexpr ULONG kBodyPieceSize = 255;

}  // namespace

void MapiSession::openRowMessage(int index, ULONG flags, MapiObject<IMessage>& message, const char* label, int code) {
    const SPropValue* entryId = columnValue(inboxRows[static_cast<ULONG>(index)], kEntryIdColumn, PR_ENTRYID);
    ULONG objectType = 0;
    if (!entryId) {
        // A row without its identifier fails as the open would.
        message.reset();
        check(MAPI_E_INVALID_ENTRYID, label, code);
        return;
    }
    check(defaultStore->OpenEntry(entryId->Value.bin.cb, reinterpret_cast<LPENTRYID>(entryId->Value.bin.lpb), nullptr,
                                  flags, &objectType, message.putUnknown()),
          label, code);
}

void MapiSession::read() {
    checkState(Requirement::RequireLoggedOn, "read");
    readSnapshot("@PR_IPM_SUBTREE_ENTRYID\\Inbox");
}

void MapiSession::readFolder(const char* path) {
    checkState(Requirement::RequireLoggedOn, "readFolder");
    std::string folderPath = path[0] == '@' ? std::string(path) : std::string("@PR_IPM_SUBTREE_ENTRYID\\") + path;
    readSnapshot(folderPath.c_str());
}

void MapiSession::readSnapshot(const char* folderPath) {
    // Each failed step names only itself, without the result text (getError
    // describes lastResult), unlike the other operations. The snapshot in use
    // stays intact until the new one is complete.
    MapiObject<IMAPIFolder> folder;
    lastResult = HrMAPIOpenFolderEx(defaultStore.get(), '\\', folderPath, folder.put());
    if (FAILED(lastResult)) fail(kReadFailed, "HrMAPIOpenFolderEx", lastResult);

    MapiObject<IMAPITable> contentsTable;
    lastResult = folder->GetContentsTable(0, contentsTable.put());
    if (FAILED(lastResult)) fail(kReadFailed, "GetContentsTable", lastResult);

    ULONG rowCount = 0;
    lastResult = contentsTable->GetRowCount(0, &rowCount);
    if (FAILED(lastResult)) fail(kReadFailed, "GetRowCount", lastResult);

    lastResult = contentsTable->SetColumns(inboxColumns(), 0);
    if (lastResult == MAPI_E_BAD_CHARWIDTH) lastResult = contentsTable->SetColumns(ansiInboxColumns(), 0);
    if (FAILED(lastResult)) fail(kReadFailed, "SetColumns", lastResult);

    RowSet rows;
    lastResult =
        HrQueryAllRows(contentsTable.get(), nullptr, nullptr, nullptr, static_cast<LONG>(rowCount), rows.put());
    if (lastResult == MAPI_E_TABLE_TOO_BIG) {
        // Mail arrived after the count: the store's table took it in. One
        // more count and read catches up with it.
        lastResult = contentsTable->GetRowCount(0, &rowCount);
        if (FAILED(lastResult)) fail(kReadFailed, "GetRowCount", lastResult);
        lastResult =
            HrQueryAllRows(contentsTable.get(), nullptr, nullptr, nullptr, static_cast<LONG>(rowCount), rows.put());
    }
    if (FAILED(lastResult)) fail(kReadFailed, "HrQueryAllRows", lastResult);

    int unread = 0;
    for (ULONG row = 0; row < rows.count(); ++row) {
        if (isUnreadRow(rows[row])) ++unread;
    }

    inboxRows = std::move(rows);
    inbox = std::move(folder);
    messageCount = static_cast<int>(inboxRows.count());
    unreadCount = unread;
    mailboxView = InboxView;
}

const char* MapiSession::getSubject(int index) {
    checkMailboxNotReplaced("getSubject");
    // The view before the index, unlike the other accessors: before any read
    // the outgoing subject comes back where they fail with 14.
    if (mailboxView != InboxView) return textOrNull(subjectText);
    checkIndex(index, messageCount);
    if (const SPropValue* subject = columnValue(inboxRows[static_cast<ULONG>(index)], kSubjectColumn, PR_SUBJECT)) {
        subjectText = subject->Value.lpszA;
    }
    return textOrNull(subjectText);
}

const char* MapiSession::getSenderName(int index) {
    checkMailboxNotReplaced("getSenderName");
    checkIndex(index, messageCount);
    if (mailboxView != InboxView) return textOrNull(senderText);
    if (const SPropValue* sender =
            columnValue(inboxRows[static_cast<ULONG>(index)], kSenderNameColumn, PR_SENDER_NAME)) {
        senderText = sender->Value.lpszA;
    }
    return textOrNull(senderText);
}

const char* MapiSession::getBody(int index) {
    checkMailboxNotReplaced("getBody");
    checkIndex(index, messageCount);
    if (mailboxView != InboxView) return textOrNull(bodyText);
    if (hasNoBody(inboxRows[static_cast<ULONG>(index)])) return textOrNull(bodyText);
    bodyText = readBody(index);
    return textOrNull(bodyText);
}

// The message's PR_BODY from the store: streamed when too long for one
// value, empty when the message has none.
OwnedText MapiSession::readBody(int index) {
    MapiObject<IMessage> message;
    openRowMessage(index, MAPI_BEST_ACCESS, message, "OpenEntry", kBodyFailed);

    MapiBuffer<SPropValue> body;
    lastResult = HrGetOneProp(message.get(), PR_BODY, body.put());
    if (lastResult == MAPI_E_NOT_ENOUGH_MEMORY) {
        // Too long for one property value: the store streams it instead.
        MapiObject<IStream> bodyStream;
        check(message->OpenProperty(PR_BODY, &IID_IStream, 0, 0, bodyStream.putUnknown()), "OpenProperty", kBodyFailed);

        std::string wholeBody;
        char piece[kBodyPieceSize];
        ULONG pieceLength = kBodyPieceSize;
        while (pieceLength == kBodyPieceSize) {
            pieceLength = 0;
            check(bodyStream->Read(piece, kBodyPieceSize, &pieceLength), "Read", kBodyFailed);
            wholeBody.append(piece, pieceLength);
        }
        lastResult = S_OK;
        return wholeBody;
    }
    if (lastResult == MAPI_E_NOT_FOUND) {
        lastResult = S_OK;
        return std::string();
    }
    check(lastResult, "HrGetOneProp", kBodyFailed);
    return body->ulPropTag == PR_BODY ? std::string(body->Value.lpszA) : std::string();
}

bool MapiSession::isUnread(int index) {
    checkMailboxNotReplaced("isUnread");
    checkIndex(index, messageCount);
    if (mailboxView != InboxView) return false;
    return isUnreadRow(inboxRows[static_cast<ULONG>(index)]);
}

bool MapiSession::hasAttachment(int index) {
    checkMailboxNotReplaced("hasAttachment");
    checkIndex(index, messageCount);
    if (mailboxView != InboxView) return attachmentCount > 0;
    const SPropValue* attachNum = columnValue(inboxRows[static_cast<ULONG>(index)], kAttachNumColumn, PR_ATTACH_NUM);
    return attachNum && attachNum->Value.l > 0;
}

int MapiSession::getAttachmentCount(int index) {
    checkMailboxNotReplaced("getAttachmentCount");
    checkIndex(index, messageCount);
    if (mailboxView != InboxView) return attachmentCount;
    const SPropValue* attachNum = columnValue(inboxRows[static_cast<ULONG>(index)], kAttachNumColumn, PR_ATTACH_NUM);
    return attachNum ? attachNum->Value.l : 0;
}

void MapiSession::setReadFlag(int index) {
    checkMailboxNotReplaced("setReadFlag");
    checkIndex(index, messageCount);
    if (mailboxView != InboxView) return;

    openRowMessage(index, MAPI_MODIFY, openMessage, "OpenEntry", kSetReadFailed);

    check(openMessage->SetReadFlag(SUPPRESS_RECEIPT), "setReadFlag", kSetReadFailed);

    check(openMessage->SaveChanges(FORCE_SAVE), "SaveChanges", kSetReadFailed);
}

void MapiSession::deleteMessage(int index) {
    checkMailboxNotReplaced("deleteMessage");
    checkIndex(index, messageCount);
    if (mailboxView != InboxView) return;

    const SPropValue* entryId = columnValue(inboxRows[static_cast<ULONG>(index)], kEntryIdColumn, PR_ENTRYID);
    SBinary messageEntryId = {};
    if (entryId) messageEntryId = entryId->Value.bin;
    ENTRYLIST messages = {1, &messageEntryId};

    check(inbox->DeleteMessages(&messages, 0, nullptr, 0), "DeleteMessages", kDeleteFailed);
}

// The received-message questions of the object API need the snapshot in use.
const SRow& MapiSession::receivedRow(int index) {
    checkState(Requirement::RequireInboxView, "receivedMessage");
    checkIndex(index, messageCount);
    return inboxRows[static_cast<ULONG>(index)];
}

OwnedText MapiSession::receivedSubject(int index) {
    const SPropValue* subject = columnValue(receivedRow(index), kSubjectColumn, PR_SUBJECT);
    if (!subject) return std::nullopt;
    return std::string(subject->Value.lpszA);
}

OwnedText MapiSession::receivedSenderName(int index) {
    const SPropValue* sender = columnValue(receivedRow(index), kSenderNameColumn, PR_SENDER_NAME);
    if (!sender) return std::nullopt;
    return std::string(sender->Value.lpszA);
}

OwnedText MapiSession::receivedBody(int index) {
    if (hasNoBody(receivedRow(index))) return std::nullopt;
    return readBody(index);
}

std::vector<unsigned char> MapiSession::receivedEntryId(int index) {
    const SPropValue* entryId = columnValue(receivedRow(index), kEntryIdColumn, PR_ENTRYID);
    if (!entryId) return {};
    return std::vector<unsigned char>(entryId->Value.bin.lpb, entryId->Value.bin.lpb + entryId->Value.bin.cb);
}
