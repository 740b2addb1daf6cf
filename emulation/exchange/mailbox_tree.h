// The folders of one mailbox (or of a personal folders store) as a Maildir++
// tree: the Inbox at the top, the other folders as ".<Display Name>".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "emulation/exchange/maildir_folder.h"

namespace mapiemu {

enum class MailFolder { Inbox, Outbox, SentItems, DeletedItems };

inline constexpr MailFolder kMailFolders[] = {MailFolder::Inbox, MailFolder::Outbox, MailFolder::SentItems,
                                              MailFolder::DeletedItems};

const char* displayNameOf(MailFolder folder);
// The folder's Maildir++ directory name: "" for the Inbox, ".Outbox" ...
const char* maildirNameOf(MailFolder folder);
// By display name, letter case ignored.
std::optional<MailFolder> mailFolderNamed(const std::string& displayName);

class MailboxTree {
public:
    explicit MailboxTree(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    MaildirFolder folder(MailFolder which) const;
    // Makes every folder that is missing; never touches what is there.
    bool create() const;

private:
    std::filesystem::path root_;
};

}  // namespace mapiemu
