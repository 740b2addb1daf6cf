// What every object of one logon shares: the profile's message services as
// they were found at logon, and the session's record of its last failure,
// which IMAPISession::GetLastError explains.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "emulation/core/last_error.h"
#include "emulation/exchange/directory.h"
#include "emulation/exchange/entry_ids.h"
#include "emulation/exchange/exchange_server.h"

namespace mapiemu {

struct ExchangeLogon {
    ExchangeServer server;
    std::string alias;  // as the server's directory spells it
};

struct PersonalFoldersLogon {
    std::string path;  // as the profile gives it
    std::filesystem::path hostPath;
    std::string displayName;
};

class LogonContext {
public:
    std::string profileName;
    std::optional<ExchangeLogon> exchange;
    std::optional<PersonalFoldersLogon> personal;
    LastError lastError{"Microsoft Exchange Server"};

    // In the order of the message store table.
    std::vector<StoreLocation> stores() const;
    std::optional<StoreLocation> defaultStore() const;
    bool hasStore(const StoreLocation& store) const;
    // The Maildir++ tree of a store; nothing for the public store.
    std::optional<MailboxTree> treeOf(const StoreLocation& store) const;
    std::string displayNameOf(const StoreLocation& store) const;

    // The logged-on mailbox as its mailbox.ini says now; nothing when it is
    // gone or the profile has no Exchange service.
    std::optional<MailboxAccount> mailbox() const;
    // The server's directory as it is now (empty without Exchange).
    Directory directory() const;
};

}  // namespace mapiemu
