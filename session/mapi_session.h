// The one object behind every native method: the MAPI session and stores, the
// outgoing message under construction, the Inbox snapshot, the texts handed
// back to Java, the profile list and the state flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/mapi_owners.h"
#include "platform/mapi.h"
#include "session/error_holder.h"

class AddressList;

// ReplacedView: a logon replaced the mailbox that the last snapshot came
// from, so nothing about received mail is answered until the next read.
enum MailboxView : int { NoView = 0, SentView = 1, InboxView = 2, ReplacedView = 3 };

enum class Requirement { RequireInitialized, RequireLoggedOn, RequireInboxView };

struct OutgoingRecipient {
    std::string address;
    LONG type;  // MAPI_TO, MAPI_CC or MAPI_BCC
};

struct AttachmentInfo {
    std::string fileName;
    LONG size;
};

// An owned 8-bit text that may be absent (null for Java).
using OwnedText = std::optional<std::string>;

// A text in UTF-16 that may be absent (null for Java).
using OwnedWideText = std::optional<std::u16string>;

// A message's HTML as the store keeps it: bytes in a code page, the
// workstation's ANSI one (0) when the message names none.
struct HtmlBody {
    std::string bytes;
    ULONG codePage = 0;
};

class MapiSession final : public ErrorHolder {
public:
    MapiSession();
    ~MapiSession();
    MapiSession(const MapiSession&) = delete;
    MapiSession& operator=(const MapiSession&) = delete;

    // Start-up and profiles.
    void initialize();
    std::vector<std::string> getProfiles() const { return profileNames; }
    const char* getProfile(int index);
    int getProfileCount() const { return profileCount; }
    bool isInitialized() const { return initialized != 0; }
    const char* getError();

    // Logon.
    void logon(const char* profileName);
    bool isLoggedOn() const { return loggedOn != 0; }

    // Composition and sending.
    void addTo(const char* address);
    void addCc(const char* address);
    void addBcc(const char* address);
    void clearRecipients();
    int getRecipientCount() const { return recipientCount; }
    void setSubject(const char* text);
    void setBody(const char* text);
    void addAttachment(const char* path);
    void clearAttachments();
    void send();

    // Inbox snapshot and message access.
    void read();
    // The same snapshot of another folder of the default store: a path of
    // display names below the top of the mailbox, separated by backslashes
    // ("Sent Items", "Inbox\\Projects"), or one starting at a well-known
    // root ("@PR_IPM_OUTBOX_ENTRYID").
    void readFolder(const char* path);
    int getMessageCount() const { return messageCount; }
    int getUnreadCount() const { return unreadCount; }
    const char* getSubject(int index);
    const char* getBody(int index);
    const char* getSenderName(int index);
    bool isUnread(int index);
    bool hasAttachment(int index);
    int getAttachmentCount(int index);
    void setReadFlag(int index);
    void deleteMessage(int index);

    // Attachments of received messages.
    const char* getAttachment(int index, const char* directory);
    const char* getAttachment(int index, int position, const char* directory);
    const char* getAttachmentFileName(int index);
    std::vector<AttachmentInfo> getAttachmentInfo(int index);

    // Recipients of received messages.
    std::vector<std::string> getAllRecipients(int index);
    std::vector<std::string> getRecipients(int index, int type);

    // The same fields of one received message, from that message alone: an
    // absent property is an absent text, never another message's. They leave
    // the shared texts above untouched. Throw 13, 14 or 17 (the body).
    OwnedText receivedSubject(int index);
    OwnedText receivedSenderName(int index);
    OwnedText receivedBody(int index);
    std::vector<unsigned char> receivedEntryId(int index);
    // The same texts in full Unicode: the store's PT_UNICODE forms, or the
    // 8-bit ones where the store has no Unicode form or refuses it. Throw
    // 13, 14, 17 (the body) or 3 (the recipient and attachment tables).
    OwnedWideText receivedSubjectText(int index);
    OwnedWideText receivedSenderNameText(int index);
    OwnedWideText receivedBodyText(int index);
    // All recipients when recipientType is null, else those of that MAPI type.
    std::vector<std::u16string> receivedRecipientNames(int index, const LONG* recipientType);
    // One name for each attachment, empty for one without a file name.
    std::vector<std::u16string> receivedAttachmentNames(int index);

    // More of one received message; absent when the store has none of it.
    // Throw 13, 14 or 9 (17 for the HTML).
    std::optional<ULONGLONG> receivedDeliveryTime(int index);  // FILETIME ticks
    OwnedText receivedSenderAddress(int index);
    OwnedText receivedMessageId(int index);
    std::optional<LONG> receivedSize(int index);
    std::optional<HtmlBody> receivedHtml(int index);

    // A send that leaves the sent message in Sent Items instead of deleting
    // it once submitted.
    void sendKeepingSentCopy();

    // The error model's shared steps. An operation fails one way: fail, or
    // check on the result of a MAPI call:
    //   check(folder->GetContentsTable(0, contentsTable.put()), "GetContentsTable", kReadFailed);
    // The detail recorded, the code thrown; the result of a failed MAPI call
    // goes with it.
    [[noreturn]] void fail(int code, const std::string& detail, std::optional<HRESULT> failedCall = std::nullopt);
    // The result becomes lastResult; a failure (a negative result: warnings
    // pass) fails with "label result-text".
    void check(HRESULT result, const char* label, int code);
    // The result of the MAPI call whose failure ended the last operation, if
    // one did; the bridge clears it before each operation.
    std::optional<HRESULT> failureResult() const { return failedCallResult; }
    void clearFailureResult() { failedCallResult.reset(); }
    void checkState(Requirement requirement, const char* operationName);
    void checkIndex(int index, int count);
    void checkMailboxNotReplaced(const char* operationName);

private:
    void loadProfiles();
    void listProfilesKey();
    void dropPreviousMailbox();
    void openDefaultStore();
    void openPrivateStore();
    void addRecipient(const char* address, LONG type);
    void createMessage(int code);
    void setMessageProperties();
    void resolveRecipients(AddressList& addressList, MapiObject<IAddrBook>& addressBook);
    void submitMessage();
    void attachFiles();
    void attachFile(LPSTR path, MapiObject<IAttach>& attachment);
    void saveFileInto(IAttach* attachment, LPSTR path);
    void openRowMessage(int index, ULONG flags, MapiObject<IMessage>& message, const char* label, int code);
    void openAttachmentRows(int index, const char* operationName, RowSet& attachmentRows);
    void appendAttachmentName(const char* fileName);
    std::string saveAttachment(ULONG attachmentNumber, const char* fileName, const char* directory,
                               std::vector<std::string>& takenNames, OwnedText& unwrittenPath);
    void saveAttachmentRow(const SRow& row, const char* directory, std::vector<std::string>& takenNames,
                           OwnedText& unwrittenPath);
    void collectRecipientNames(int index, const LONG* recipientType);
    OwnedText readBody(int index);
    const SRow& receivedRow(int index);
    void receivedValues(int index, LPSPropTagArray tags, ULONG& count, MapiBuffer<SPropValue>& values);
    void readSnapshot(const char* folderPath);
    void readNamedRows(int index, bool recipientsTable, ULONG wideNameTag, ULONG otherTag, RowSet& rows, bool& wide);

    // Fields in the documented order.
    HRESULT lastResult = S_OK;
    MapiObject<IMAPISession> mapiSession;
    MapiObject<IMsgStore> defaultStore;
    ULONG defaultStoreEntryIdSize = 0;
    MapiBuffer<ENTRYID> defaultStoreEntryId;
    MapiObject<IMessage> openMessage;
    RowSet inboxRows;
    MapiObject<IMsgStore> privateStore;
    MapiBuffer<SPropValue> sentMailEntryId;
    ULONG privateStorePropCount = 0;
    MapiBuffer<SPropValue> privateStoreProps;
    MapiObject<IMAPIFolder> outbox;
    MapiObject<IMAPIFolder> inbox;
    OwnedText subjectText;
    OwnedText bodyText;
    OwnedText senderText;
    OwnedText attachmentText;
    std::vector<OutgoingRecipient> recipients;
    std::vector<std::string> recipientNames;
    std::vector<std::string> profileNames;
    std::vector<AttachmentInfo> attachmentInfos;
    OwnedText profileNameText;
    // The paths as added; the send joins them with ";" and splits the list
    // again, so a path holding ";" makes several attachments.
    std::vector<std::string> attachmentPaths;
    OwnedText lastErrorText;
    int recipientCount = 0;
    // The paths added until a send splits them; from then the attachments
    // the split made, which the message's PR_ATTACH_NUM carries.
    int attachmentCount = 0;
    int loggedOn = 0;
    int initialized = 0;
    MailboxView mailboxView = NoView;
    int messageCount = 0;
    int unreadCount = 0;
    int profileCount = 0;
    bool keepSentCopy = false;
    bool directorySaved = false;
    char savedDirectory[256] = {};
    char directoryScratch[256] = {};
    std::optional<HRESULT> failedCallResult;
};

// A text's value for Java: nullptr when absent.
inline const char* textOrNull(const OwnedText& text) { return text ? text->c_str() : nullptr; }
