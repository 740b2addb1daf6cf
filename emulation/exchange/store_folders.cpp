/*
 * Describes the fixed folder tree of each kind of store and answers lookups by scanning it. Every
 * query starts from foldersOf, so adding a row to a table is enough for findFolder and childrenOf
 * to see it. The pointers they return lead into the constant tables: callers must not free them,
 * and they stay valid while the program runs.
 */
#include "emulation/exchange/store_folders.h"

namespace mapiemu {

namespace {

using F = StoreFolder;

// Each row gives the folder, its parent, display name, container class and mail folder, if it has
// one. Keep parents above their children, as the header promises that order.
const std::vector<FolderDefinition> kMailboxFolders = {
    {F::Root, F::Root, "", "", std::nullopt},
    {F::IpmSubtree, F::Root, "Top of Information Store", "", std::nullopt},
    {F::Inbox, F::IpmSubtree, "Inbox", "IPF.Note", MailFolder::Inbox},
    {F::Outbox, F::IpmSubtree, "Outbox", "IPF.Note", MailFolder::Outbox},
    {F::SentItems, F::IpmSubtree, "Sent Items", "IPF.Note", MailFolder::SentItems},
    {F::DeletedItems, F::IpmSubtree, "Deleted Items", "IPF.Note", MailFolder::DeletedItems},
    {F::Views, F::Root, "Views", "", std::nullopt},
    {F::CommonViews, F::Root, "Common Views", "", std::nullopt},
    {F::Finder, F::Root, "Finder", "", std::nullopt},
};

// Same folders and parents as the mailbox table; only some display names differ.
const std::vector<FolderDefinition> kPersonalFolders = {
    {F::Root, F::Root, "", "", std::nullopt},
    {F::IpmSubtree, F::Root, "Top of Personal Folders", "", std::nullopt},
    {F::Inbox, F::IpmSubtree, "Inbox", "IPF.Note", MailFolder::Inbox},
    {F::Outbox, F::IpmSubtree, "Outbox", "IPF.Note", MailFolder::Outbox},
    {F::SentItems, F::IpmSubtree, "Sent Items", "IPF.Note", MailFolder::SentItems},
    {F::DeletedItems, F::IpmSubtree, "Deleted Items", "IPF.Note", MailFolder::DeletedItems},
    {F::Views, F::Root, "IPM_VIEWS", "", std::nullopt},
    {F::CommonViews, F::Root, "IPM_COMMON_VIEWS", "", std::nullopt},
    {F::Finder, F::Root, "Search Root", "", std::nullopt},
};

// No row has a mail folder, so nothing in a public store holds messages.
const std::vector<FolderDefinition> kPublicFolders = {
    {F::Root, F::Root, "", "", std::nullopt},
    {F::PublicFolders, F::Root, "IPM_SUBTREE", "", std::nullopt},
    {F::NonIpmSubtree, F::Root, "NON_IPM_SUBTREE", "", std::nullopt},
    {F::Favorites, F::Root, "Favorites", "", std::nullopt},
};

}  // namespace

const std::vector<FolderDefinition>& foldersOf(StoreKind kind) {
    // Without a default label, compilers can warn when a new StoreKind is not handled. The return
    // after the switch covers values outside the enumeration.
    switch (kind) {
        case StoreKind::Private: return kMailboxFolders;
        case StoreKind::Personal: return kPersonalFolders;
        case StoreKind::Public: return kPublicFolders;
    }
    return kMailboxFolders;
}

const FolderDefinition* findFolder(StoreKind kind, StoreFolder folder) {
    for (const FolderDefinition& definition : foldersOf(kind))
        if (definition.id == folder) return &definition;
    // Null means that this kind of store lacks the folder, as with Favorites in a mailbox.
    return nullptr;
}

std::vector<const FolderDefinition*> childrenOf(StoreKind kind, StoreFolder folder) {
    std::vector<const FolderDefinition*> children;
    // The root is its own parent, so the second test keeps it out of its own children. For a
    // mailbox root the result is IpmSubtree, Views, CommonViews and Finder, in table order. A
    // folder without children and one the store lacks both give an empty list.
    for (const FolderDefinition& definition : foldersOf(kind))
        if (definition.parent == folder && definition.id != folder) children.push_back(&definition);
    return children;
}

// Goes the opposite way to the mailFolder column of the tables, so the two must agree when a mail
// folder is added.
StoreFolder storeFolderOf(MailFolder folder) {
    switch (folder) {
        case MailFolder::Inbox: return F::Inbox;
        case MailFolder::Outbox: return F::Outbox;
        case MailFolder::SentItems: return F::SentItems;
        case MailFolder::DeletedItems: return F::DeletedItems;
    }
    return F::Inbox;
}

}  // namespace mapiemu
