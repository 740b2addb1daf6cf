/*
 * Turns the message files of a Maildir into the property rows of a MAPI contents table and into
 * whole messages. contentsRowsOf finds the folder's Maildir and asks one process-wide cache for
 * its rows; the cache compares a snapshot of the directory with what it holds and reads again just
 * the files whose version differs. loadStoredMessage asks the same cache first and parses the file
 * itself when the cached summary left something out or belongs to another version. Rows leave the
 * cache as shared pointers to const data, so a caller can go on reading them after a later listing
 * has replaced them.
 */
#include "emulation/exchange/stored_messages.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "emulation/core/workstation.h"
#include "emulation/exchange/maildir_index.h"
#include "emulation/exchange/message_file.h"
#include "emulation/exchange/store_folders.h"

namespace mapiemu {

namespace {

// A table shows no more of a long text, so a row keeps no more of the body.
constexpr size_t kRowTextLimit = 255;

// One message file as the folder's listing last read it.
struct CachedMessage {
    MaildirFileVersion version;
    std::shared_ptr<const StoredMessage> summary;  // without attachment data
    bool complete = false;                          // the summary left nothing out
    // The row per access level (read-only, writable), with the flags it shows.
    TableRow rows[2];
    // Compared apart from the version, so a change of flags alone remakes the row without reading
    // the file again.
    std::string rowFlags[2];
};

// The arrays are indexed by access level, 0 for read-only and 1 for writable. Generation and
// directory key are kept per level because a listing refreshes the rows of its own level.
struct FolderContents {
    std::unordered_map<std::string, CachedMessage> messages;  // by unique name
    std::uint64_t generation[2] = {0, 0};
    std::string directoryKey[2];
    TableRows rows[2];
};

// What the rows take from the server's directory: a changed mailbox list
// changes how senders and recipients read.
std::string directoryKeyOf(const Directory& directory) {
    // The separators keep neighbouring values apart: alias "ab" with name "c" gives another key
    // than alias "a" with name "bc".
    std::string key = directory.server();
    for (const MailboxAccount& mailbox : directory.mailboxes()) {
        key += '\x1e';
        key += mailbox.alias + '\x1f' + mailbox.displayName + '\x1f' + mailbox.smtpAddress;
    }
    return key;
}

// Whether the file was readable is not passed on, so an unreadable one is cached under its version
// like the others and still gets a row.
CachedMessage summaryOf(const MaildirMessage& file) {
    CachedMessage cached;
    cached.version = file.version;
    bool complete = true, readable = false;
    StoredMessage summary = loadMessageSummary(file.file, complete, readable);
    cached.summary = std::make_shared<const StoredMessage>(std::move(summary));
    cached.complete = complete;
    return cached;
}

TableRow rowOf(const CachedMessage& cached, const MaildirMessage& file, const StoreLocation& store,
               StoreFolder folder, bool writable, const Directory& directory) {
    MessagePlace place{store, folder, file.uniqueName, messageFlagsOf(file), file};
    PropertyBag row = messagePropertiesOf(contentOf(*cached.summary, directory), place, writable);
    // A body of 300 bytes keeps its first 255, one of exactly 255 stays as it is. The cut counts
    // bytes, not characters.
    if (const Property* body = row.find(PR_BODY))
        if (body->bytes.size() > kRowTextLimit) row.set(Property::text(PR_BODY, body->bytes.substr(0, kRowTextLimit)));
    return std::make_shared<const PropertyBag>(std::move(row));
}

// The one mutex covers all folders and stays held while files are parsed, so concurrent listings
// wait for each other instead of reading the same files twice.
class ContentsCache {
public:
    TableRows rows(const MaildirFolder& maildir, const StoreLocation& store, StoreFolder folder, bool writable,
                   const Directory& directory) {
        MaildirSnapshot snapshot = maildirSnapshot(maildir.directory());
        std::string key = directoryKeyOf(directory);
        int level = writable ? 1 : 0;
        std::lock_guard<std::mutex> guard(lock_);
        FolderContents& contents = folders_[maildir.directory().string()];
        // Rows, generation and directory key must all match; the caller then gets the very same
        // row vector as last time.
        if (contents.rows[level] && contents.generation[level] == snapshot.generation &&
            contents.directoryKey[level] == key)
            return contents.rows[level];
        bool directoryChanged = contents.directoryKey[level] != key;

        // Built afresh from the snapshot, so a file that is gone drops out of the cache when this
        // map replaces the old one.
        std::unordered_map<std::string, CachedMessage> kept;
        auto rows = std::make_shared<std::vector<TableRow>>();
        rows->reserve(snapshot.messages->size());
        for (const MaildirMessage& file : *snapshot.messages) {
            // Must come before the lookup: the first file of this name may have moved the cached
            // entry out, leaving a null summary that rowOf would dereference.
            if (kept.count(file.uniqueName)) {
                // The same name twice (new/ and cur/ both): listed twice, kept once.
                rows->push_back(rowOf(summaryOf(file), file, store, folder, writable, directory));
                continue;
            }
            auto found = contents.messages.find(file.uniqueName);
            CachedMessage cached = (found != contents.messages.end() && found->second.version == file.version)
                                       ? std::move(found->second)
                                       : summaryOf(file);
            // With an unchanged version, flags going from "" to "S" bring a new row made from the
            // summary at hand.
            if (!cached.rows[level] || directoryChanged || cached.rowFlags[level] != file.flags) {
                cached.rows[level] = rowOf(cached, file, store, folder, writable, directory);
                cached.rowFlags[level] = file.flags;
            }
            rows->push_back(cached.rows[level]);
            kept.emplace(file.uniqueName, std::move(cached));
        }
        contents.messages = std::move(kept);
        // Forces the other level past its early return; its next listing compares its own stored
        // key to decide whether the single rows must be remade too.
        if (directoryChanged) contents.rows[1 - level] = nullptr;
        contents.generation[level] = snapshot.generation;
        contents.directoryKey[level] = key;
        contents.rows[level] = rows;
        return rows;
    }

    // The listing's summary of the file, when it is the whole message.
    std::shared_ptr<const StoredMessage> completeMessage(const MaildirMessage& file) {
        std::lock_guard<std::mutex> guard(lock_);
        // A file lies in new/ or cur/ below the Maildir, so box/cur/name leads to box, the key
        // under which rows() keeps the folder.
        auto folder = folders_.find(file.file.parent_path().parent_path().string());
        if (folder == folders_.end()) return nullptr;
        auto found = folder->second.messages.find(file.uniqueName);
        if (found == folder->second.messages.end() || found->second.version != file.version ||
            !found->second.complete)
            return nullptr;
        return found->second.summary;
    }

private:
    std::mutex lock_;
    std::map<std::string, FolderContents> folders_;
};

ContentsCache& contentsCache() {
    static ContentsCache* cache = new ContentsCache;  // outlives every static user
    return *cache;
}

}  // namespace

// Gives out a copy, so a caller that changes its message does not touch the cached one.
StoredMessage loadStoredMessage(const MaildirMessage& file) {
    if (std::shared_ptr<const StoredMessage> listed = contentsCache().completeMessage(file)) return *listed;
    bool readable = false;
    return loadMessageFile(file.file, readable);
}

TableRows contentsRowsOf(const LogonContext& context, const StoreLocation& store, StoreFolder folder, bool writable) {
    std::optional<MaildirFolder> maildir = maildirOf(context, store, folder);
    if (!maildir) return std::make_shared<const std::vector<TableRow>>();
    return contentsCache().rows(*maildir, store, folder, writable, context.directory());
}

ULONG messageFlagsOf(const MaildirMessage& file) {
    ULONG flags = 0;
    if (file.hasFlag('S')) flags |= MSGFLAG_READ;
    if (file.hasFlag('D')) flags |= MSGFLAG_UNSENT;
    return flags;
}

// D goes before S because Maildir keeps flags in ASCII order. Other bits are dropped: 0x19 gives
// "DS".
std::string maildirFlagsOf(ULONG messageFlags) {
    std::string flags;
    if (messageFlags & MSGFLAG_UNSENT) flags += 'D';
    if (messageFlags & MSGFLAG_READ) flags += 'S';
    return flags;
}

std::optional<MaildirFolder> maildirOf(const LogonContext& context, const StoreLocation& store, StoreFolder folder) {
    const FolderDefinition* definition = findFolder(store.kind, folder);
    if (!definition || !definition->mailFolder) return std::nullopt;
    std::optional<MailboxTree> tree = context.treeOf(store);
    if (!tree) return std::nullopt;
    return tree->folder(*definition->mailFolder);
}

// The place's properties are set last, so that they win over values of the same name kept with the
// message.
PropertyBag messagePropertiesOf(const MessageContent& content, const MessagePlace& place, bool writable) {
    PropertyBag properties = content.properties;
    addComputedProperties(content, properties);
    std::string entryId = messageEntryIdOf(place.store, place.folder, place.uniqueName);
    properties.set(Property::binary(PR_ENTRYID, entryId));
    properties.set(Property::binary(PR_RECORD_KEY, entryId));
    properties.set(Property::binary(PR_INSTANCE_KEY, entryId));
    properties.set(Property::binary(PR_SEARCH_KEY, entryId));
    properties.set(Property::binary(PR_PARENT_ENTRYID, folderEntryIdOf(place.store, place.folder)));
    properties.set(Property::binary(PR_STORE_ENTRYID, storeEntryIdOf(place.store)));
    properties.set(Property::binary(PR_MDB_PROVIDER, providerUidOf(place.store.kind)));
    ULONG flags = place.messageFlags;
    if (!content.attachments.empty()) flags |= MSGFLAG_HASATTACH;
    properties.set(Property::integer(PR_MESSAGE_FLAGS, static_cast<LONG>(flags)));
    // Before the first save there is no file to measure, so the size is a sum: properties of 5 and
    // 100 bytes and one attachment of 2000 give 2105.
    ULONG size = place.file ? place.file->size : 0;
    if (!place.file) {
        for (const Property& property : content.properties.all()) size += static_cast<ULONG>(property.bytes.size());
        for (const AttachmentContent& attachment : content.attachments)
            size += static_cast<ULONG>(attachment.bytes ? attachment.bytes->size()
                                                        : binaryOf(attachment.properties, PR_ATTACH_DATA_BIN).size());
    }
    properties.set(Property::integer(PR_MESSAGE_SIZE, static_cast<LONG>(size)));
    if (place.file) properties.set(Property::systime(PR_MESSAGE_DELIVERY_TIME, place.file->deliveryTime));
    properties.set(Property::integer(PR_ACCESS_LEVEL, writable ? 1 : 0));
    return properties;
}

}  // namespace mapiemu
