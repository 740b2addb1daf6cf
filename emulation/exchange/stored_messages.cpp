#include "emulation/exchange/stored_messages.h"

#include <sys/stat.h>

#include <list>
#include <map>
#include <mutex>
#include <tuple>

#include "emulation/core/workstation.h"
#include "emulation/exchange/message_file.h"
#include "emulation/exchange/store_folders.h"

namespace mapiemu {

namespace {

// A file's identity and version: a rewrite makes a new file, a flag change
// renames it, and both change the status-change time.
using FileVersion = std::tuple<std::string, ino_t, off_t, long long, long>;

class ParsedMessageCache {
public:
    std::optional<StoredMessage> find(const FileVersion& version) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = entries_.find(version);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }
    void keep(const FileVersion& version, const StoredMessage& message) {
        std::lock_guard<std::mutex> guard(lock_);
        if (entries_.emplace(version, message).second) order_.push_back(version);
        while (order_.size() > kCapacity) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }

private:
    static constexpr size_t kCapacity = 128;
    std::mutex lock_;
    std::map<FileVersion, StoredMessage> entries_;
    std::list<FileVersion> order_;
};

ParsedMessageCache& parsedMessages() {
    static ParsedMessageCache cache;
    return cache;
}

}  // namespace

StoredMessage loadStoredMessage(const MaildirMessage& file) {
    struct stat status {};
    bool known = ::stat(file.file.c_str(), &status) == 0;
    FileVersion version{file.file.string(), status.st_ino, status.st_size, static_cast<long long>(status.st_ctim.tv_sec),
                        status.st_ctim.tv_nsec};
    if (known)
        if (std::optional<StoredMessage> cached = parsedMessages().find(version)) return *cached;
    std::string contents;
    if (!readWholeFile(file.file, contents)) return StoredMessage{};
    StoredMessage message = parseMessageFile(contents);
    if (known) parsedMessages().keep(version, message);
    return message;
}

ULONG messageFlagsOf(const MaildirMessage& file) {
    ULONG flags = 0;
    if (file.hasFlag('S')) flags |= MSGFLAG_READ;
    if (file.hasFlag('D')) flags |= MSGFLAG_UNSENT;
    return flags;
}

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
    ULONG size = place.file ? place.file->size : 0;
    if (!place.file) {
        for (const Property& property : content.properties.all()) size += static_cast<ULONG>(property.bytes.size());
        for (const AttachmentContent& attachment : content.attachments)
            size += static_cast<ULONG>(binaryOf(attachment.properties, PR_ATTACH_DATA_BIN).size());
    }
    properties.set(Property::integer(PR_MESSAGE_SIZE, static_cast<LONG>(size)));
    if (place.file) properties.set(Property::systime(PR_MESSAGE_DELIVERY_TIME, place.file->deliveryTime));
    properties.set(Property::integer(PR_ACCESS_LEVEL, writable ? 1 : 0));
    return properties;
}

}  // namespace mapiemu
