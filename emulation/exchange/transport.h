// The emulated Exchange transport. A submission is first written to its
// server's spool, exchange/<server>/.spool/<id>.eml: the message as sent,
// after two lines that name the sender's mailbox and the submitted message.
// From then on the message is delivered even if the submitting process dies:
// a copy into the Inbox of every mailbox recipient of the server, a copy per
// one-off SMTP recipient into outbound/, a non-delivery report to the sender
// for recipients nobody can reach. Then the submitted message is deleted or
// moved as PR_DELETE_AFTER_SUBMIT and PR_SENTMAIL_ENTRYID say, and the spool
// entry goes. Every copy is named after the spool entry, so delivering again
// what a dead process left half done makes only the copies still missing.
#pragma once

#include <string>

#include "emulation/exchange/entry_ids.h"
#include "emulation/exchange/logon_context.h"
#include "emulation/exchange/stored_message.h"

namespace mapiemu {

// Where the submitted message waits while it is delivered.
struct SubmittedMessage {
    StoreLocation store;
    StoreFolder folder = StoreFolder::Outbox;
    std::string uniqueName;
};

// Stamps the message as sent by the logged-on mailbox (From, Date,
// Message-Id), spools it, delivers it and files the submitted message. False,
// with the reason, when the session has no Exchange mailbox to send from or
// a copy could not be written; the submission is then withdrawn and the
// submitted message stays where it was.
bool submitMessage(const LogonContext& context, StoredMessage message, const SubmittedMessage& submitted,
                   std::string& failure);

// Completes the submissions in the spools of this workstation's servers that
// no live process is delivering: the work of senders that died. Does it once
// per process and workstation; what it cannot deliver now waits for the next.
void completeUnfinishedSubmissions();

}  // namespace mapiemu
