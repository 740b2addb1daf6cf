// A message's MAPI side: its properties, recipient rows and attachments, and
// the translation to and from the stored (.eml) form. What MIME carries maps
// onto the standard properties; everything else a client set rides along as
// X-MAPI-Property headers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "emulation/core/properties.h"
#include "emulation/exchange/directory.h"
#include "emulation/exchange/stored_message.h"

namespace mapiemu {

struct AttachmentContent {
    ULONG number = 0;
    PropertyBag properties;                     // PR_ATTACH_DATA_BIN among them, unless:
    std::shared_ptr<const AttachmentBytes> bytes;  // the data, still in the message file
    std::optional<std::string> embeddedMessage;  // RFC 5322 text of an attached message
};

struct MessageContent {
    PropertyBag properties;               // what the client may set, without the computed ones
    std::vector<PropertyBag> recipients;  // each with its PR_ROWID
    std::vector<AttachmentContent> attachments;
};

MessageContent contentOf(const StoredMessage& stored, const Directory& directory);
StoredMessage storedMessageOf(const MessageContent& content, const Directory& directory);

// The provider's own properties, which SetProps reports as MAPI_E_COMPUTED.
bool isComputedMessageProperty(ULONG tag);
bool isComputedAttachmentProperty(ULONG tag);
bool isComputedRecipientProperty(ULONG tag);

// What a message reports beside its own properties: PR_HASATTACH, the
// PR_DISPLAY_TO/CC/BCC summaries, the default PR_MESSAGE_CLASS.
void addComputedProperties(const MessageContent& content, PropertyBag& properties);

// An attachment's properties with PR_ATTACH_NUM and PR_ATTACH_SIZE; the data
// itself only when `withData` (read from the file when it is still there).
PropertyBag attachmentPropertiesOf(const AttachmentContent& attachment, bool withData);

// ANSI texts of a property bag, empty when absent.
std::string textOf(const PropertyBag& properties, ULONG tag);
std::string binaryOf(const PropertyBag& properties, ULONG tag);

}  // namespace mapiemu
