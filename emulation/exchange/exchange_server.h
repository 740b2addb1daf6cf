// An emulated Exchange server: the directory exchange/<server>/ of the
// workstation, one subdirectory per mailbox (its mailbox.ini and its Maildir++
// folders) and outbound/ for what leaves the organisation by SMTP.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "emulation/exchange/mailbox_tree.h"

namespace mapiemu {

struct MailboxAccount {
    std::string alias;        // as the directory spells it
    std::string displayName;  // ANSI
    std::string smtpAddress;
    std::filesystem::path directory;

    MailboxTree folders() const { return MailboxTree(directory); }
};

// A mailbox directory whose mailbox.ini cannot be used.
struct BrokenMailbox {
    std::string alias;
    std::filesystem::path iniFile;
    std::string problem;  // "has no [Mailbox] section" ...

    // "<file> has no [Mailbox] section"
    std::string description() const { return iniFile.string() + " " + problem; }
};

class ExchangeServer {
public:
    // The server of that name under <root>/exchange, letter case ignored.
    static std::optional<ExchangeServer> find(const std::filesystem::path& workstation, const std::string& name);
    // Finds it, or makes its directory.
    static std::optional<ExchangeServer> findOrCreate(const std::filesystem::path& workstation,
                                                      const std::string& name, std::string& error);

    const std::string& name() const { return name_; }
    const std::filesystem::path& directory() const { return directory_; }

    // In the order of their aliases; a directory whose mailbox.ini cannot be
    // used is a broken mailbox instead.
    std::vector<MailboxAccount> mailboxes() const;
    std::vector<BrokenMailbox> brokenMailboxes() const;
    std::optional<MailboxAccount> findMailbox(const std::string& alias) const;
    std::optional<BrokenMailbox> findBrokenMailbox(const std::string& alias) const;
    // Both lists from one look at the server's directory.
    void scan(std::vector<MailboxAccount>* accounts, std::vector<BrokenMailbox>* broken) const;

    // Makes the mailbox with its folders. `displayName` is UTF-8 as typed.
    bool addMailbox(const std::string& alias, const std::string& displayName, const std::string& smtpAddress,
                    std::string& error) const;

    std::filesystem::path outboundDirectory() const { return directory_ / "outbound"; }

private:
    ExchangeServer(std::string name, std::filesystem::path directory)
        : name_(std::move(name)), directory_(std::move(directory)) {}

    std::string name_;
    std::filesystem::path directory_;
};

// A server name: letters, digits, '-', '_' and inner dots.
bool isValidServerName(const std::string& name);
// A mailbox alias: the characters Exchange allows in one, no blank, no '/'.
bool isValidAlias(const std::string& alias);
// local@domain, nothing a header or a path could trip over.
bool isValidSmtpAddress(const std::string& address);

}  // namespace mapiemu
