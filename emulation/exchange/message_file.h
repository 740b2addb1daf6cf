// The RFC 5322 form of a stored message, written and read with GMime: the
// .eml files of the emulated Exchange server.
#pragma once

#include <filesystem>
#include <string>

#include "emulation/exchange/stored_message.h"

namespace mapiemu {

// Non-ASCII texts go out as UTF-8: encoded words in headers, RFC 2231
// parameters for file names, a UTF-8 text part for the body.
std::string composeMessageFile(const StoredMessage& message);

// Never fails: a file GMime cannot make sense of gives a message with what
// could be read (at worst its text as the body).
StoredMessage parseMessageFile(const std::string& contents);

// The same without the attachments' data, which is left undecoded: what a
// listing shows. `complete` tells whether anything was left out.
StoredMessage parseMessageSummary(const std::string& contents, bool& complete);

// A message file from disk. The content of a large attachment stays in the
// file (StoredAttachment::bytes) and is read when someone reads it; the file
// is held open for that. `readable` is false when the file cannot be read,
// and the message is then empty.
StoredMessage loadMessageFile(const std::filesystem::path& file, bool& readable);
// What a listing shows of the file, as parseMessageSummary, reading no more
// of a large file than it needs.
StoredMessage loadMessageSummary(const std::filesystem::path& file, bool& complete, bool& readable);

}  // namespace mapiemu
