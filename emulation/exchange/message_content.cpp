/*
 * Converts messages between StoredMessage, the form used for message files, and MessageContent,
 * which holds MAPI property bags. contentOf() turns the named fields into properties and adds the
 * stored extras; storedMessageOf() goes the other way and keeps as extras only what the named
 * fields, the defaults and the computed values do not already say. The tag tables and default
 * constants serve both directions, so a change to one side usually needs its counterpart on the
 * other. Computed values are added separately, by addComputedProperties() for a message and
 * attachmentPropertiesOf() for an attachment.
 */
#include "emulation/exchange/message_content.h"

#include <algorithm>

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

// Set when a message is read and left out when it is stored. Both sides must use the same value,
// or a plain message would gain an extra property.
constexpr const char* kDefaultMessageClass = "IPM.Note";
constexpr LONG kNotRendered = -1;

// Carried by MIME itself (or set by the transport), so never an X- header.
constexpr ULONG kMappedMessageTags[] = {
    PR_SUBJECT,          PR_BODY,          PR_SENDER_NAME,   PR_SENDER_EMAIL_ADDRESS,   PR_SENDER_ADDRTYPE,
    PR_SENDER_ENTRYID,   PR_SENDER_SEARCH_KEY, PR_CLIENT_SUBMIT_TIME, PR_INTERNET_MESSAGE_ID,
    PR_HTML,             PR_SENDER_SMTP_ADDRESS,
};

// PR_HTML holds UTF-8 when the message says so; the workstation's own code
// page is what a client that names none means.
constexpr LONG kUtf8CodePage = 65001;

// Left out when a message is stored, and ignored if a stored message lists them among its extras.
constexpr ULONG kComputedMessageTags[] = {
    PR_ENTRYID,          PR_MESSAGE_SIZE,      PR_HASATTACH,     PR_PARENT_ENTRYID, PR_STORE_ENTRYID,
    PR_OBJECT_TYPE,      PR_RECORD_KEY,        PR_INSTANCE_KEY,  PR_ACCESS,         PR_ACCESS_LEVEL,
    PR_DISPLAY_TO,       PR_DISPLAY_CC,        PR_DISPLAY_BCC,   PR_MESSAGE_DELIVERY_TIME,
    PR_STORE_SUPPORT_MASK, PR_MDB_PROVIDER,    PR_TRANSPORT_MESSAGE_HEADERS, PR_SEARCH_KEY,
};

// Consulted when an attachment is stored. The number, size and object type are set afresh by
// attachmentPropertiesOf().
constexpr ULONG kComputedAttachmentTags[] = {PR_ATTACH_NUM, PR_ATTACH_SIZE, PR_OBJECT_TYPE, PR_RECORD_KEY,
                                             PR_INSTANCE_KEY, PR_ACCESS, PR_ACCESS_LEVEL};

constexpr ULONG kComputedRecipientTags[] = {PR_ROWID, PR_INSTANCE_KEY};

// Compares the property id and ignores the type, so the 8-bit and Unicode forms of a property both
// match: 0x0037001E and 0x0037001F share the id 0x0037.
template <size_t N>
bool hasId(const ULONG (&tags)[N], ULONG tag) {
    return std::any_of(std::begin(tags), std::end(tags), [tag](ULONG known) { return PROP_ID(known) == PROP_ID(tag); });
}

// A stored property has one number field for all types, while Property keeps a time in a field of
// its own. The type in the tag decides which is filled, and storedPropertyOf() must make the same
// choice in reverse.
Property propertyOf(const StoredProperty& stored) {
    Property property;
    property.tag = stored.tag;
    if (PROP_TYPE(stored.tag) == PT_SYSTIME)
        property.time = static_cast<ULONGLONG>(stored.number);
    else
        property.number = stored.number;
    property.bytes = stored.bytes;
    return property;
}

StoredProperty storedPropertyOf(const Property& property) {
    StoredProperty stored;
    stored.tag = property.tag;
    stored.number = PROP_TYPE(property.tag) == PT_SYSTIME ? static_cast<LONGLONG>(property.time) : property.number;
    stored.bytes = property.bytes;
    return stored;
}

// The dot is part of the result: "report.tar.gz" gives ".gz". A name without a dot gives an empty
// string.
std::string extensionOf(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

// Sender properties from an address, under the PR_SENDER_* tags.
void setSender(const Directory& directory, const StoredAddress& sender, PropertyBag& properties) {
    // The directory describes an address under the general tags. Each property it supplies is
    // copied and given the matching sender tag; those it leaves out stay unset for the sender too.
    PropertyBag address = directory.addressProperties(sender.displayName, sender.smtpAddress);
    const std::pair<ULONG, ULONG> mapping[] = {{PR_DISPLAY_NAME, PR_SENDER_NAME},
                                               {PR_ADDRTYPE, PR_SENDER_ADDRTYPE},
                                               {PR_EMAIL_ADDRESS, PR_SENDER_EMAIL_ADDRESS},
                                               {PR_ENTRYID, PR_SENDER_ENTRYID},
                                               {PR_SEARCH_KEY, PR_SENDER_SEARCH_KEY}};
    for (const auto& [from, to] : mapping)
        if (const Property* value = address.find(from)) {
            Property copy = *value;
            copy.tag = to;
            properties.set(std::move(copy));
        }
    if (!sender.smtpAddress.empty()) properties.set(Property::text(PR_SENDER_SMTP_ADDRESS, sender.smtpAddress));
}

AttachmentContent attachmentOf(const StoredAttachment& stored, ULONG number) {
    AttachmentContent attachment;
    attachment.number = number;
    PropertyBag& properties = attachment.properties;
    properties.set(Property::integer(PR_ATTACH_METHOD, stored.embeddedMessage ? ATTACH_EMBEDDED_MSG : ATTACH_BY_VALUE));
    properties.set(Property::integer(PR_RENDERING_POSITION, kNotRendered));
    properties.set(Property::text(PR_ATTACH_MIME_TAG, stored.mimeType));
    // An attachment without a name gets none of these four properties. For a named one they all
    // come from the one name, which is why storedAttachmentOf() can drop those that still agree
    // with it.
    if (stored.fileName) {
        properties.set(Property::text(PR_ATTACH_LONG_FILENAME, *stored.fileName));
        properties.set(Property::text(PR_ATTACH_FILENAME, *stored.fileName));
        properties.set(Property::text(PR_DISPLAY_NAME, *stored.fileName));
        properties.set(Property::text(PR_ATTACH_EXTENSION, extensionOf(*stored.fileName)));
    }
    // The content goes to one of three places. A byte source is passed on as it is and not
    // unpacked into the bag; attachmentPropertiesOf() reads it when the data is asked for.
    if (stored.embeddedMessage)
        attachment.embeddedMessage = stored.data;
    else if (stored.bytes)
        attachment.bytes = stored.bytes;
    else
        properties.set(Property::binary(PR_ATTACH_DATA_BIN, stored.data));
    // Set last so that a stored value replaces the default above, such as a short file name that
    // differs from the long one.
    for (const StoredProperty& extra : stored.properties) properties.set(propertyOf(extra));
    return attachment;
}

StoredAttachment storedAttachmentOf(const AttachmentContent& attachment) {
    const PropertyBag& properties = attachment.properties;
    StoredAttachment stored;
    std::string longName = textOf(properties, PR_ATTACH_LONG_FILENAME);
    std::string shortName = textOf(properties, PR_ATTACH_FILENAME);
    // The long name is preferred. Presence is tested, not content, so an empty name that was set
    // remains distinct from having no name.
    if (properties.find(PR_ATTACH_LONG_FILENAME))
        stored.fileName = longName;
    else if (properties.find(PR_ATTACH_FILENAME))
        stored.fileName = shortName;
    // A missing or empty MIME tag leaves the type that StoredAttachment starts with.
    if (properties.find(PR_ATTACH_MIME_TAG) && !textOf(properties, PR_ATTACH_MIME_TAG).empty())
        stored.mimeType = textOf(properties, PR_ATTACH_MIME_TAG);
    stored.embeddedMessage = attachment.embeddedMessage.has_value();
    if (stored.embeddedMessage) {
        stored.data = *attachment.embeddedMessage;
        // Replaces whatever the MIME tag said, since the data is a whole message.
        stored.mimeType = "message/rfc822";
    } else if (attachment.bytes && !properties.find(PR_ATTACH_DATA_BIN)) {
        // Data set in the bag takes precedence over the byte source, so the source is used only
        // when PR_ATTACH_DATA_BIN is absent.
        stored.bytes = attachment.bytes;
    } else {
        stored.data = binaryOf(properties, PR_ATTACH_DATA_BIN);
    }
    // Without a file name the comparisons below are made against empty text, so an empty display
    // name or extension is not stored either.
    std::string fileName = stored.fileName.value_or(std::string());
    for (const Property& property : properties.all()) {
        ULONG tag = property.tag;
        if (isComputedAttachmentProperty(tag) || !isStorablePropertyType(tag)) continue;
        // What the file name, the MIME type and the defaults already say.
        if (tag == PR_ATTACH_LONG_FILENAME || tag == PR_ATTACH_MIME_TAG || tag == PR_ATTACH_DATA_BIN) continue;
        // A short name equal to the long one is rebuilt on reading. One such as "REPORT~1.TXT"
        // beside "report final.txt" differs and is stored.
        if (tag == PR_ATTACH_FILENAME && property.bytes == fileName) continue;
        // For "a.txt", a display name of "a.txt" and an extension of ".txt" are dropped, while a
        // display name of "Plan" is kept.
        if ((tag == PR_DISPLAY_NAME || tag == PR_ATTACH_EXTENSION) &&
            property.bytes == (tag == PR_DISPLAY_NAME ? fileName : extensionOf(fileName)))
            continue;
        if (tag == PR_RENDERING_POSITION && property.number == kNotRendered) continue;
        // Only a method other than the one attachmentOf() would choose by itself is worth storing.
        if (tag == PR_ATTACH_METHOD &&
            property.number == (stored.embeddedMessage ? ATTACH_EMBEDDED_MSG : ATTACH_BY_VALUE))
            continue;
        stored.properties.push_back(storedPropertyOf(property));
    }
    return stored;
}

// The display names of the recipients of one type, in list order: Ann and Bob give "Ann; Bob". A
// recipient without a type is passed over.
std::string joinedNames(const MessageContent& content, LONG type) {
    std::string names;
    for (const PropertyBag& recipient : content.recipients) {
        const Property* kind = recipient.find(PR_RECIPIENT_TYPE);
        if (!kind || kind->number != type) continue;
        if (!names.empty()) names += "; ";
        names += textOf(recipient, PR_DISPLAY_NAME);
    }
    return names;
}

}  // namespace

// Looks for the 8-bit form whatever type the given tag has. A missing property and an empty one
// both give an empty string, so callers that must tell them apart ask find() first.
std::string textOf(const PropertyBag& properties, ULONG tag) {
    const Property* property = properties.find(CHANGE_PROP_TYPE(tag, PT_STRING8));
    return property ? property->bytes : std::string();
}

// The counterpart of textOf() for bytes, with the same result for a missing and an empty value.
std::string binaryOf(const PropertyBag& properties, ULONG tag) {
    const Property* property = properties.find(CHANGE_PROP_TYPE(tag, PT_BINARY));
    return property ? property->bytes : std::string();
}

bool isComputedMessageProperty(ULONG tag) { return hasId(kComputedMessageTags, tag); }
bool isComputedAttachmentProperty(ULONG tag) { return hasId(kComputedAttachmentTags, tag); }
bool isComputedRecipientProperty(ULONG tag) { return hasId(kComputedRecipientTags, tag); }

MessageContent contentOf(const StoredMessage& stored, const Directory& directory) {
    MessageContent content;
    PropertyBag& properties = content.properties;
    if (stored.subject) properties.set(Property::text(PR_SUBJECT, *stored.subject));
    if (stored.body) properties.set(Property::text(PR_BODY, *stored.body));
    if (stored.html) properties.set(Property::binary(PR_HTML, *stored.html));
    if (stored.sender) {
        setSender(directory, *stored.sender, properties);
        properties.set(Property::text(PR_SENT_REPRESENTING_NAME, stored.sender->displayName));
    }
    if (stored.submitTime) properties.set(Property::systime(PR_CLIENT_SUBMIT_TIME, *stored.submitTime));
    // The stored id has no angle brackets; they are put back here and taken off in
    // storedMessageOf(), so "a@b" becomes "<a@b>" and returns unchanged.
    if (!stored.messageId.empty()) properties.set(Property::text(PR_INTERNET_MESSAGE_ID, "<" + stored.messageId + ">"));
    // Set before the extras, so a stored message class replaces it.
    properties.set(Property::text(PR_MESSAGE_CLASS, kDefaultMessageClass));
    // The filter keeps an extra from overriding a value that came from a named field, such as the
    // subject or the sender.
    for (const StoredProperty& extra : stored.properties)
        if (!hasId(kMappedMessageTags, extra.tag) && !isComputedMessageProperty(extra.tag))
            properties.set(propertyOf(extra));
    // Set after the extras, so a code page stored among them cannot contradict the UTF-8 of the
    // HTML. storedMessageOf() relies on this value to leave the HTML unconverted.
    if (stored.html) properties.set(Property::integer(PR_INTERNET_CPID, kUtf8CodePage));

    LONG rowId = 0;
    for (const StoredRecipient& recipient : stored.recipients) {
        PropertyBag row = directory.addressProperties(recipient.address.displayName, recipient.address.smtpAddress);
        row.set(Property::integer(PR_RECIPIENT_TYPE, recipient.type));
        // Rows are numbered from 0 in the order of the stored recipients; attachments below are
        // numbered the same way.
        row.set(Property::integer(PR_ROWID, rowId++));
        content.recipients.push_back(std::move(row));
    }
    ULONG number = 0;
    for (const StoredAttachment& attachment : stored.attachments)
        content.attachments.push_back(attachmentOf(attachment, number++));
    return content;
}

StoredMessage storedMessageOf(const MessageContent& content, const Directory& directory) {
    const PropertyBag& properties = content.properties;
    StoredMessage stored;
    if (properties.find(PR_SUBJECT)) stored.subject = textOf(properties, PR_SUBJECT);
    if (properties.find(PR_BODY)) stored.body = textOf(properties, PR_BODY);
    if (properties.find(PR_HTML)) {
        const Property* codePage = properties.find(PR_INTERNET_CPID);
        std::string html = binaryOf(properties, PR_HTML);
        // Only code page 65001 marks the bytes as UTF-8 already. With another value, or none, they
        // are converted from the ANSI code page.
        stored.html = codePage && codePage->number == kUtf8CodePage ? html : utf8OfAnsi(html);
    }
    // Either a name or an address is enough for a sender; with neither, the stored message has
    // none. If only the address is there, the SMTP address found for it also serves as the display
    // name.
    if (properties.find(PR_SENDER_NAME) || properties.find(PR_SENDER_EMAIL_ADDRESS)) {
        StoredAddress sender;
        sender.smtpAddress =
            directory.smtpAddressOf(textOf(properties, PR_SENDER_ADDRTYPE), textOf(properties, PR_SENDER_EMAIL_ADDRESS),
                                    binaryOf(properties, PR_SENDER_ENTRYID), std::string());
        sender.displayName = properties.find(PR_SENDER_NAME) ? textOf(properties, PR_SENDER_NAME) : sender.smtpAddress;
        stored.sender = sender;
    }
    if (const Property* submitted = properties.find(PR_CLIENT_SUBMIT_TIME)) stored.submitTime = submitted->time;
    std::string messageId = textOf(properties, PR_INTERNET_MESSAGE_ID);
    // The size test has to come first, because front() and back() need a string that is not empty.
    // An id without both brackets is stored as it is.
    if (messageId.size() >= 2 && messageId.front() == '<' && messageId.back() == '>')
        messageId = messageId.substr(1, messageId.size() - 2);
    stored.messageId = messageId;
    for (const Property& property : properties.all()) {
        ULONG tag = property.tag;
        if (hasId(kMappedMessageTags, tag) || isComputedMessageProperty(tag) || !isStorablePropertyType(tag)) continue;
        // A derived class such as "IPM.Note.SMIME" differs from the default and is stored.
        if (tag == PR_MESSAGE_CLASS && property.bytes == kDefaultMessageClass) continue;
        // The file's HTML part is UTF-8 and says so itself.
        if (tag == PR_INTERNET_CPID && stored.html) continue;
        // contentOf() sets this name from the sender, so it is stored only when it differs, as
        // when one person sends for another.
        if (tag == PR_SENT_REPRESENTING_NAME && stored.sender && property.bytes == stored.sender->displayName)
            continue;
        stored.properties.push_back(storedPropertyOf(property));
    }
    for (const PropertyBag& row : content.recipients) {
        StoredRecipient recipient;
        const Property* type = row.find(PR_RECIPIENT_TYPE);
        // A recipient without a type is stored as a To recipient.
        recipient.type = type ? static_cast<LONG>(type->number) : MAPI_TO;
        recipient.address.smtpAddress =
            directory.smtpAddressOf(textOf(row, PR_ADDRTYPE), textOf(row, PR_EMAIL_ADDRESS), binaryOf(row, PR_ENTRYID),
                                    textOf(row, PR_SMTP_ADDRESS));
        recipient.address.displayName = row.find(PR_DISPLAY_NAME) ? textOf(row, PR_DISPLAY_NAME)
                                                                  : recipient.address.smtpAddress;
        stored.recipients.push_back(std::move(recipient));
    }
    for (const AttachmentContent& attachment : content.attachments)
        stored.attachments.push_back(storedAttachmentOf(attachment));
    return stored;
}

// Attachments and recipients are read from content and the results go to properties, which the
// caller chooses. The display lists are set even when empty, and a message class already present
// is left alone.
void addComputedProperties(const MessageContent& content, PropertyBag& properties) {
    properties.set(Property::boolean(PR_HASATTACH, !content.attachments.empty()));
    properties.set(Property::text(PR_DISPLAY_TO, joinedNames(content, MAPI_TO)));
    properties.set(Property::text(PR_DISPLAY_CC, joinedNames(content, MAPI_CC)));
    properties.set(Property::text(PR_DISPLAY_BCC, joinedNames(content, MAPI_BCC)));
    properties.set(Property::integer(PR_OBJECT_TYPE, MAPI_MESSAGE));
    if (!properties.find(PR_MESSAGE_CLASS)) properties.set(Property::text(PR_MESSAGE_CLASS, kDefaultMessageClass));
}

// Works on a copy, so the attachment keeps its own bag unchanged.
PropertyBag attachmentPropertiesOf(const AttachmentContent& attachment, bool withData) {
    PropertyBag properties = attachment.properties;
    // Taken from the attachment's own bag, not the copy, so the pointer stays good when the data
    // is removed from the copy below.
    const Property* data = attachment.properties.find(PR_ATTACH_DATA_BIN);
    // The size is reported whether or not the data is wanted. Data in the bag comes before the
    // byte source, the same precedence as when storing.
    size_t size = attachment.embeddedMessage ? attachment.embeddedMessage->size()
                  : data                     ? data->bytes.size()
                  : attachment.bytes         ? static_cast<size_t>(attachment.bytes->size())
                                             : 0;
    // The whole byte source is read into memory only when the data is asked for and the bag does
    // not already hold it.
    if (!withData)
        properties.remove(PR_ATTACH_DATA_BIN);
    else if (attachment.bytes && !data)
        properties.set(Property::binary(PR_ATTACH_DATA_BIN, attachment.bytes->all()));
    properties.set(Property::integer(PR_ATTACH_NUM, static_cast<LONG>(attachment.number)));
    properties.set(Property::integer(PR_ATTACH_SIZE, static_cast<LONG>(size)));
    properties.set(Property::integer(PR_OBJECT_TYPE, MAPI_ATTACH));
    return properties;
}

}  // namespace mapiemu
