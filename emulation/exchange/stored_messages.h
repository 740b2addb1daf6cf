// The messages of a store's folders as MAPI sees them: a message file read
// and parsed (once per version of the file), and the properties a contents
// table row or an opened message reports for it.
//
// Thread-safe.
#pragma once

#include <optional>
#include <string>

#include "emulation/core/table.h"
#include "emulation/exchange/entry_ids.h"
#include "emulation/exchange/logon_context.h"
#include "emulation/exchange/maildir_folder.h"
#include "emulation/exchange/message_content.h"

namespace mapiemu {

// The parsed file; a file that cannot be read gives an empty message.
StoredMessage loadStoredMessage(const MaildirMessage& file);

// Where a message lives and what the store keeps beside its content.
struct MessagePlace {
    StoreLocation store;
    StoreFolder folder = StoreFolder::Inbox;
    std::string uniqueName;
    ULONG messageFlags = 0;                 // MSGFLAG_READ, MSGFLAG_UNSENT ...
    std::optional<MaildirMessage> file;     // absent until first saved
};

// Every property of the message: its own, the computed ones, and those of its
// place (PR_ENTRYID, PR_PARENT_ENTRYID, PR_MESSAGE_FLAGS, PR_MESSAGE_SIZE ...).
PropertyBag messagePropertiesOf(const MessageContent& content, const MessagePlace& place, bool writable);

// Maildir flags to MAPI message flags and back.
ULONG messageFlagsOf(const MaildirMessage& file);
std::string maildirFlagsOf(ULONG messageFlags);

// The contents table rows of a folder as it is now: one per message, oldest
// first. A row is made once per version of its file and flags; the same
// rows come back as long as nothing changed. No attachment is decoded.
TableRows contentsRowsOf(const LogonContext& context, const StoreLocation& store, StoreFolder folder, bool writable);

// The folder's Maildir, when the store and folder have one in this logon.
std::optional<MaildirFolder> maildirOf(const LogonContext& context, const StoreLocation& store, StoreFolder folder);

}  // namespace mapiemu
