// The mailboxes of the workstation's emulated Exchange servers, as an
// Exchange administrator makes them. Texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulation/exchange/exchange_server.h"

namespace mapiemu::admin {

struct MailboxSummary {
    std::string server;  // as the workstation spells it
    std::string alias;
    std::string displayName;
    std::string smtpAddress;
};

// Makes the mailbox, and the server when it is new; the SMTP address is
// ALIAS@SERVER unless given.
MailboxSummary addMailbox(const std::string& server, const std::string& alias, const std::string& displayName,
                          const std::optional<std::string>& smtpAddress);

// In the order of their aliases.
std::vector<MailboxSummary> listMailboxes(const std::string& server);

// The mailboxes whose mailbox.ini cannot be used, in the order of their aliases.
std::vector<BrokenMailbox> listBrokenMailboxes(const std::string& server);

// The mailbox SERVER ALIAS names; refused when there is none or it is broken.
MailboxAccount existingMailbox(const std::string& server, const std::string& alias);

}  // namespace mapiemu::admin
