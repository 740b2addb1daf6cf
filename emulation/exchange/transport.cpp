#include "emulation/exchange/transport.h"

#include <unistd.h>

#include <fstream>
#include <map>

#include "emulation/core/properties.h"
#include "emulation/core/workstation.h"
#include "emulation/exchange/ansi_text.h"
#include "emulation/exchange/maildir_folder.h"
#include "emulation/exchange/message_file.h"

namespace mapiemu {

namespace fs = std::filesystem;

namespace {

bool steersSubmission(ULONG tag) {
    return PROP_ID(tag) == PROP_ID(PR_DELETE_AFTER_SUBMIT) || PROP_ID(tag) == PROP_ID(PR_SENTMAIL_ENTRYID);
}

// The copy one recipient gets: everyone's To and Cc, and of the Bcc list only
// the recipient's own entry.
StoredMessage copyFor(const StoredMessage& message, const std::string& smtpAddress) {
    StoredMessage copy = message;
    copy.recipients.clear();
    for (const StoredRecipient& recipient : message.recipients)
        if (recipient.type != MAPI_BCC || equalsIgnoringCase(recipient.address.smtpAddress, smtpAddress))
            copy.recipients.push_back(recipient);
    return copy;
}

bool hasBccEntry(const StoredMessage& message, const std::string& smtpAddress) {
    for (const StoredRecipient& recipient : message.recipients)
        if (recipient.type == MAPI_BCC && equalsIgnoringCase(recipient.address.smtpAddress, smtpAddress)) return true;
    return false;
}

bool writeOutbound(const fs::path& directory, const std::string& contents) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) return false;
    return writeFileAtomically(directory / (newUniqueName() + ".eml"), contents);
}

StoredMessage nonDeliveryReport(const StoredMessage& original, const std::vector<StoredAddress>& unreachable,
                                const std::string& server) {
    StoredMessage report;
    report.sender = StoredAddress{"System Administrator", "postmaster@" + server};
    if (original.sender) report.recipients.push_back({MAPI_TO, *original.sender});
    report.subject = "Undeliverable: " + original.subject.value_or(std::string());
    std::string body = "Your message did not reach some or all of the intended recipients.\r\n\r\n";
    body += "      Subject:\t" + original.subject.value_or(std::string()) + "\r\n\r\n";
    body += "The following recipient(s) could not be reached:\r\n\r\n";
    for (const StoredAddress& address : unreachable)
        body += "      " + address.displayName + " on " + server + "\r\n            The recipient does not exist.\r\n";
    report.body = body;
    report.submitTime = original.submitTime;
    report.messageId = newUniqueName() + "@" + server;
    return report;
}

}  // namespace

bool deliverSubmittedMessage(const LogonContext& context, StoredMessage& message, std::string& failure) {
    std::optional<MailboxAccount> sender = context.mailbox();
    if (!context.exchange || !sender) {
        failure = "No transport in this profile can send the message.";
        return false;
    }
    const ExchangeServer& server = context.exchange->server;
    Directory directory = context.directory();

    message.sender = StoredAddress{sender->displayName, sender->smtpAddress};
    message.submitTime = (currentFileTime() / 10000000ULL) * 10000000ULL;
    message.messageId = newUniqueName() + "@" + server.name();
    std::vector<StoredProperty> kept;
    for (const StoredProperty& property : message.properties)
        if (!steersSubmission(property.tag)) kept.push_back(property);
    message.properties = std::move(kept);

    // One copy per mailbox, however often it is named.
    std::map<std::string, const MailboxAccount*> mailboxes;
    std::vector<std::string> outbound;
    std::vector<StoredAddress> unreachable;
    for (const StoredRecipient& recipient : message.recipients) {
        const std::string& address = recipient.address.smtpAddress;
        if (const MailboxAccount* mailbox = directory.bySmtpAddress(address))
            mailboxes.emplace(mailbox->alias, mailbox);
        else if (isValidSmtpAddress(address))
            outbound.push_back(address);
        else
            unreachable.push_back(recipient.address);
    }

    for (const auto& [alias, mailbox] : mailboxes) {
        StoredMessage copy = copyFor(message, mailbox->smtpAddress);
        if (!mailbox->folders().folder(MailFolder::Inbox).deliver(composeMessageFile(copy))) {
            failure = "The message could not be delivered to " + alias + ".";
            return false;
        }
    }
    std::vector<std::string> written;
    for (const std::string& address : outbound) {
        bool duplicate = false;
        for (const std::string& done : written) duplicate = duplicate || equalsIgnoringCase(done, address);
        if (duplicate) continue;
        StoredMessage copy = copyFor(message, hasBccEntry(message, address) ? address : std::string());
        copy.deliveredTo = address;
        if (!writeOutbound(server.outboundDirectory(), composeMessageFile(copy))) {
            failure = "The message could not be handed to the SMTP connector.";
            return false;
        }
        written.push_back(address);
    }
    if (!unreachable.empty())
        sender->folders().folder(MailFolder::Inbox).deliver(
            composeMessageFile(nonDeliveryReport(message, unreachable, server.name())));
    return true;
}

}  // namespace mapiemu
