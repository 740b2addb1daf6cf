// The emulated Exchange transport: a submitted message is delivered at once,
// a copy into the Inbox of every mailbox recipient of the server, a copy per
// one-off SMTP recipient into the server's outbound/ directory, and a
// non-delivery report to the sender for recipients nobody can reach.
#pragma once

#include <string>

#include "emulation/exchange/logon_context.h"
#include "emulation/exchange/stored_message.h"

namespace mapiemu {

// Stamps the message as sent by the logged-on mailbox (From, Date,
// Message-Id), without the properties that only steered the submission,
// then delivers it. False, with the reason, when the session has no Exchange
// mailbox to send from or a copy could not be written.
bool deliverSubmittedMessage(const LogonContext& context, StoredMessage& message, std::string& failure);

}  // namespace mapiemu
