// Putting a message file into a mailbox and seeing what a folder holds,
// without a MAPI client. Texts are UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mapiemu::admin {

// Delivers RFC 5322 contents into the Inbox, unread unless read; returns the
// message's file.
std::filesystem::path deliverMessage(const std::string& server, const std::string& alias, const std::string& contents,
                                     bool read);

struct ListedAddress {
    std::string displayName;
    std::string smtpAddress;
};

struct ListedMessage {
    std::filesystem::path file;
    std::string flags;  // the Maildir flag letters: S read, D unsent ...
    std::optional<ListedAddress> sender;
    std::optional<std::string> subject;
    std::vector<ListedAddress> to, cc, bcc;
    std::optional<long long> sentSeconds;  // the Date header, in seconds since 1970
    std::string messageId;
    std::vector<std::string> attachmentNames;  // "" for an attached message

    bool isRead() const { return flags.find('S') != std::string::npos; }
};

// The folder's messages, oldest delivery first. Folder names are the display
// names (Inbox, Outbox, "Sent Items", "Deleted Items"), letter case ignored;
// none is the Inbox.
std::vector<ListedMessage> listMessages(const std::string& server, const std::string& alias,
                                        const std::optional<std::string>& folder);

}  // namespace mapiemu::admin
