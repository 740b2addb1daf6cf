// The folders of each kind of store, as the real providers lay them out: an
// Exchange mailbox's root with "Top of Information Store" (the IPM subtree)
// and its non-IPM folders, the public store's subtrees, personal folders'.
// Only the mail folders hold messages; the rest are always empty.
#pragma once

#include <optional>
#include <vector>

#include "emulation/exchange/entry_ids.h"
#include "emulation/exchange/mailbox_tree.h"

namespace mapiemu {

struct FolderDefinition {
    StoreFolder id;
    StoreFolder parent;  // the root is its own parent
    const char* displayName;
    const char* containerClass;  // "" for none
    std::optional<MailFolder> mailFolder;
};

// The folders of a store, parents before their children; nothing for a
// folder that store does not have.
const std::vector<FolderDefinition>& foldersOf(StoreKind kind);
const FolderDefinition* findFolder(StoreKind kind, StoreFolder folder);
std::vector<const FolderDefinition*> childrenOf(StoreKind kind, StoreFolder folder);

StoreFolder storeFolderOf(MailFolder folder);

}  // namespace mapiemu
