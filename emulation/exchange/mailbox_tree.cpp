/*
 * Maps the four mail folders to their display names and Maildir++ directories, and opens or
 * creates those directories below the root of a tree.
 */
#include "emulation/exchange/mailbox_tree.h"

#include "emulation/win32/code_page.h"

namespace mapiemu {

const char* displayNameOf(MailFolder folder) {
    switch (folder) {
        case MailFolder::Inbox: return "Inbox";
        case MailFolder::Outbox: return "Outbox";
        case MailFolder::SentItems: return "Sent Items";
        case MailFolder::DeletedItems: return "Deleted Items";
    }
    return "";
}

const char* maildirNameOf(MailFolder folder) {
    switch (folder) {
        case MailFolder::Inbox: return "";
        case MailFolder::Outbox: return ".Outbox";
        case MailFolder::SentItems: return ".Sent Items";
        case MailFolder::DeletedItems: return ".Deleted Items";
    }
    return "";
}

// The inverse of displayNameOf(): "sent items" gives SentItems, an unknown name gives nothing.
std::optional<MailFolder> mailFolderNamed(const std::string& displayName) {
    for (MailFolder folder : kMailFolders)
        if (equalsIgnoringCase(displayName, displayNameOf(folder))) return folder;
    return std::nullopt;
}

MaildirFolder MailboxTree::folder(MailFolder which) const {
    const char* name = maildirNameOf(which);
    // The Inbox is the root itself. Joining an empty name would leave a trailing separator on the
    // path.
    return MaildirFolder(*name ? root_ / name : root_);
}

bool MailboxTree::create() const {
    // Stops at the first folder that cannot be made; those made before it stay.
    for (MailFolder which : kMailFolders)
        if (!folder(which).create()) return false;
    return true;
}

}  // namespace mapiemu
