// A message as the emulated Exchange server keeps it: what an .eml file holds,
// in the workstation's terms (texts in the ANSI code page, times as FILETIME
// ticks). The MAPI objects translate between this and their properties.
#pragma once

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

struct StoredAttachment {
    std::optional<std::string> fileName;  // absent for an attached message
    std::string mimeType = "application/octet-stream";
    std::string data;                     // the bytes; an attached message as RFC 5322 text
    bool embeddedMessage = false;
    std::vector<StoredProperty> properties;
};

struct StoredMessage {
    std::optional<std::string> subject;
    std::optional<std::string> body;
    std::optional<StoredAddress> sender;
    std::vector<StoredRecipient> recipients;
    std::vector<StoredAttachment> attachments;
    std::vector<StoredProperty> properties;
    std::optional<ULONGLONG> submitTime;  // the Date header
    std::string messageId;
    std::string deliveredTo;  // the envelope recipient of an outbound copy
};

// Whether the type of a tag is one that StoredProperty can keep.
bool isStorablePropertyType(ULONG tag);

}  // namespace mapiemu
