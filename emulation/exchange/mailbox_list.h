// The mailboxes of a server as they are now, without reading every
// mailbox.ini again: the list is read once and kept while the server's
// directory and each mailbox.ini stay as they were (checked with stat at
// every call). Another process may add or change a mailbox at any time.
//
// Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulation/exchange/exchange_server.h"

namespace mapiemu {

// As ExchangeServer::scan().
void scanMailboxes(const ExchangeServer& server, std::vector<MailboxAccount>* accounts,
                   std::vector<BrokenMailbox>* broken);

// As ExchangeServer::findMailbox().
std::optional<MailboxAccount> currentMailbox(const ExchangeServer& server, const std::string& alias);

}  // namespace mapiemu
