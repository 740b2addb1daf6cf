// The directory of an emulated Exchange server as its address book and its
// transport see it: the server's mailboxes, and the properties of their mail
// users and of one-off recipients.
#pragma once

#include <string>
#include <vector>

#include "emulation/core/properties.h"
#include "emulation/exchange/exchange_server.h"

namespace mapiemu {

class Directory {
public:
    Directory() = default;  // no Exchange server: only one-off addresses
    Directory(std::string server, std::vector<MailboxAccount> mailboxes, std::vector<BrokenMailbox> broken = {})
        : server_(std::move(server)), mailboxes_(std::move(mailboxes)), broken_(std::move(broken)) {}

    const std::string& server() const { return server_; }
    const std::vector<MailboxAccount>& mailboxes() const { return mailboxes_; }
    // The mailboxes the server has but cannot read, so a failed lookup can
    // name their files.
    const std::vector<BrokenMailbox>& brokenMailboxes() const { return broken_; }

    const MailboxAccount* bySmtpAddress(const std::string& address) const;
    const MailboxAccount* byDistinguishedName(const std::string& name) const;
    // A mail user's directory entry identifier or a one-off SMTP one.
    const MailboxAccount* byEntryId(const std::string& entryId) const;

    std::string distinguishedNameOf(const MailboxAccount& mailbox) const;

    // PR_DISPLAY_NAME, PR_ADDRTYPE "EX", PR_EMAIL_ADDRESS, PR_ENTRYID,
    // PR_SEARCH_KEY, PR_SMTP_ADDRESS ... of a mailbox.
    PropertyBag mailUserProperties(const MailboxAccount& mailbox) const;

    // The SMTP address a recipient's (or sender's) properties lead to: its
    // PR_SMTP_ADDRESS, an SMTP address, or the mailbox an "EX" address or a
    // directory entry identifier names. Empty when there is none.
    std::string smtpAddressOf(const std::string& addressType, const std::string& emailAddress,
                              const std::string& entryId, const std::string& smtpAddress) const;

    // The properties of an address as a recipient table row shows it: a
    // mailbox of this server as "EX", anything else as a one-off "SMTP".
    PropertyBag addressProperties(const std::string& displayName, const std::string& smtpAddress) const;

private:
    std::string server_;
    std::vector<MailboxAccount> mailboxes_;
    std::vector<BrokenMailbox> broken_;
};

// A one-off recipient: PR_ADDRTYPE and PR_EMAIL_ADDRESS as given, its
// one-off entry identifier and search key.
PropertyBag oneOffProperties(const std::string& displayName, const std::string& addressType,
                             const std::string& address);

}  // namespace mapiemu
