// A message as the emulated Exchange server keeps it: what an .eml file holds,
// in the workstation's terms (texts in the ANSI code page, times as FILETIME
// ticks). The MAPI objects translate between this and their properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapiemu/mapi.h"

namespace mapiemu {

// A property that MIME has no place for; kept as an "X-MAPI-Property-<tag>"
// header. Numbers (PT_I2, PT_LONG, PT_BOOLEAN, PT_SYSTIME) in `number`,
// texts and binaries in `bytes`.
struct StoredProperty {
    ULONG tag = PR_NULL;
    LONGLONG number = 0;
    std::string bytes;
};

struct StoredAddress {
    std::string displayName;
    std::string smtpAddress;
};

struct StoredRecipient {
    LONG type = MAPI_TO;  // MAPI_TO, MAPI_CC or MAPI_BCC
    StoredAddress address;
};

// Bytes of an attachment that stay where they are (in the message file)
// until someone reads them. Thread-safe.
class AttachmentBytes {
public:
    virtual ~AttachmentBytes() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `count` bytes from `offset` into `into`; false when they cannot be read.
    virtual bool read(std::uint64_t offset, char* into, size_t count, size_t& got) const = 0;
    // All of them; empty when they cannot be read.
    std::string all() const;
};

struct StoredAttachment {
    std::optional<std::string> fileName;  // absent for an attached message
    std::string mimeType = "application/octet-stream";
    std::string data;                     // the bytes; an attached message as RFC 5322 text
    std::shared_ptr<const AttachmentBytes> bytes;  // in place of `data`, still in the file
    bool embeddedMessage = false;
    std::vector<StoredProperty> properties;
};

struct StoredMessage {
    std::optional<std::string> subject;
    std::optional<std::string> body;
    std::optional<std::string> html;  // the HTML rendering, in UTF-8
    std::optional<StoredAddress> sender;
    std::vector<StoredRecipient> recipients;
    std::vector<StoredAttachment> attachments;
    std::vector<StoredProperty> properties;
    std::optional<ULONGLONG> submitTime;  // the Date header
    std::string messageId;
    std::string deliveredTo;  // the envelope recipient of an outbound copy
};

// Whether the type of a tag is one that StoredProperty can keep.
inline bool isStorablePropertyType(ULONG tag) {
    switch (PROP_TYPE(tag)) {
        case PT_I2:
        case PT_LONG:
        case PT_BOOLEAN:
        case PT_SYSTIME:
        case PT_I8:
        case PT_STRING8:
        case PT_BINARY: return true;
        default: return false;
    }
}

}  // namespace mapiemu
