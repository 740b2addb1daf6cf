// Entry identifiers of the emulated Exchange server. They name what they
// identify by its place on disk (store kind, server, mailbox, folder, the
// message's Maildir unique name), so they stay valid across processes and
// logons, as a server's long-term identifiers do.
#pragma once

#include <optional>
#include <string>

#include "mapiemu/mapi.h"

namespace mapiemu {

enum class StoreKind : BYTE { Private = 1, Public = 2, Personal = 3 };

// Every folder a store has. The values are part of the identifiers on disk.
enum class StoreFolder : BYTE {
    Root = 1,
    IpmSubtree = 2,
    Inbox = 3,
    Outbox = 4,
    SentItems = 5,
    DeletedItems = 6,
    Views = 7,
    CommonViews = 8,
    Finder = 9,
    PublicFolders = 10,
    NonIpmSubtree = 11,
    Favorites = 12,
};

struct StoreLocation {
    StoreKind kind = StoreKind::Private;
    std::string server;  // Private and Public
    std::string alias;   // Private
    std::string path;    // Personal: the store's path as the profile gives it

    bool operator==(const StoreLocation& other) const;
};

enum class EntryKind : BYTE { Store = 1, Folder = 2, Message = 3 };

struct StoreEntry {
    EntryKind kind = EntryKind::Store;
    StoreLocation store;
    StoreFolder folder = StoreFolder::Root;
    std::string messageName;  // Message: the Maildir unique name

    // The same object, as CompareEntryIDs answers.
    bool operator==(const StoreEntry& other) const;
};

std::string storeEntryIdOf(const StoreLocation& store);
std::string folderEntryIdOf(const StoreLocation& store, StoreFolder folder);
std::string messageEntryIdOf(const StoreLocation& store, StoreFolder folder, const std::string& uniqueName);
// Nothing when the bytes are not an identifier of this server.
std::optional<StoreEntry> parseStoreEntryId(const std::string& entryId);

// The provider UID a store's PR_MDB_PROVIDER names.
std::string providerUidOf(StoreKind kind);

// ---------------------------------------------------------------- address book

// "/o=<server>/ou=First Administrative Group/cn=Recipients/cn=<alias>": the
// address of a mailbox of type "EX".
std::string distinguishedNameOf(const std::string& server, const std::string& alias);
// The server and alias of a distinguished name of that form.
bool parseDistinguishedName(const std::string& name, std::string& server, std::string& alias);

// The directory's entry identifier of a mail user: its muid, version 1,
// display type DT_MAILUSER and the distinguished name.
std::string mailUserEntryIdOf(const std::string& distinguishedName);
std::optional<std::string> distinguishedNameOfEntryId(const std::string& entryId);

// A one-off entry identifier, as IAddrBook::CreateOneOff documents it.
struct OneOffAddress {
    std::string displayName;
    std::string addressType;
    std::string address;
    ULONG flags = 0;
};
std::string oneOffEntryIdOf(const OneOffAddress& address);
std::optional<OneOffAddress> parseOneOffEntryId(const std::string& entryId);

// "<TYPE>:<ADDRESS>" in capitals with its NUL, as MAPI forms search keys.
std::string searchKeyOf(const std::string& addressType, const std::string& address);

inline std::string bytesOf(const SBinary& binary) {
    return binary.cb ? std::string(reinterpret_cast<const char*>(binary.lpb), binary.cb) : std::string();
}
inline std::string bytesOf(ULONG size, const void* bytes) {
    return (size && bytes) ? std::string(static_cast<const char*>(bytes), size) : std::string();
}

}  // namespace mapiemu
