/*
 * Delivers message files into a mailbox's Inbox and lists what a folder holds. Both operations
 * start from existingMailbox, so an unknown or broken mailbox is refused before any folder is
 * touched. Listing parses each file of the folder and converts the stored message, whose texts are
 * in the ANSI code page, into UTF-8 records.
 */
#include "emulation/admin/operations/messages.h"

#include "emulation/admin/operations/admin_error.h"
#include "emulation/admin/operations/mailboxes.h"
#include "emulation/core/file_time.h"
#include "emulation/core/workstation.h"
#include "emulation/win32/code_page.h"
#include "emulation/exchange/message_file.h"

namespace mapiemu::admin {

namespace {

// FILETIME ticks (100 ns since 1601) of 1970-01-01.

ListedAddress listedAddress(const StoredAddress& address) {
    return {utf8OfAnsi(address.displayName), address.smtpAddress};
}

// Sender, subject and date stay unset when the message has none, so a caller can tell a missing
// subject from an empty one.
ListedMessage listedMessage(const MaildirMessage& file, const StoredMessage& message) {
    ListedMessage listed;
    listed.file = file.file;
    listed.flags = file.flags;
    if (message.sender) listed.sender = listedAddress(*message.sender);
    if (message.subject) listed.subject = utf8OfAnsi(*message.subject);
    for (const StoredRecipient& recipient : message.recipients) {
        // Anything that is neither Cc nor Bcc lands in the To list.
        std::vector<ListedAddress>& list =
            recipient.type == MAPI_CC ? listed.cc : recipient.type == MAPI_BCC ? listed.bcc : listed.to;
        list.push_back(listedAddress(recipient.address));
    }
    // Both times are cut to whole seconds and made signed before subtracting, so dates before 1970
    // come out negative instead of wrapping. One minute past the epoch gives 11644473660 -
    // 11644473600 = 60.
    if (message.submitTime)
        listed.sentSeconds = static_cast<long long>(*message.submitTime / kFileTimeTicksPerSecond) -
                             static_cast<long long>(kFileTimeOfUnixEpoch / kFileTimeTicksPerSecond);
    listed.messageId = message.messageId;
    // Each attachment adds an entry, named or not, so positions in the list match those in the
    // message.
    for (const StoredAttachment& attachment : message.attachments)
        listed.attachmentNames.push_back(attachment.fileName ? utf8OfAnsi(*attachment.fileName) : std::string());
    return listed;
}

}  // namespace

std::filesystem::path deliverMessage(const std::string& server, const std::string& alias, const std::string& contents,
                                     bool read) {
    MailboxAccount mailbox = existingMailbox(server, alias);
    MaildirFolder inbox = mailbox.folders().folder(MailFolder::Inbox);
    std::optional<std::string> uniqueName = inbox.deliver(contents, read ? "S" : "");
    // The name from deliver is looked up again to get the file's path; a failed delivery and a
    // failed lookup end in the same error.
    std::optional<MaildirMessage> delivered = uniqueName ? inbox.find(*uniqueName) : std::nullopt;
    if (!delivered) failOperation("cannot write into the Inbox of " + mailbox.alias);
    return delivered->file;
}

std::vector<ListedMessage> listMessages(const std::string& server, const std::string& alias,
                                        const std::optional<std::string>& folderName) {
    MailboxAccount mailbox = existingMailbox(server, alias);
    // An omitted name means the Inbox, while an unknown one leaves the optional empty and is
    // refused below.
    std::optional<MailFolder> folder = folderName ? mailFolderNamed(*folderName) : MailFolder::Inbox;
    if (!folder)
        refuseInput("there is no folder \"" + *folderName + "\"; Inbox, Outbox, \"Sent Items\" or \"Deleted Items\"");
    std::vector<ListedMessage> listed;
    for (const MaildirMessage& file : mailbox.folders().folder(*folder).messages()) {
        std::string contents;
        readWholeFile(file.file, contents);
        listed.push_back(listedMessage(file, parseMessageFile(contents)));
    }
    return listed;
}

}  // namespace mapiemu::admin
