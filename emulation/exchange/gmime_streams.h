// GMime streams over what the emulation already holds, so composing a
// message copies neither its attachments in nor the result out: one reads
// an attachment's bytes where they are, one appends what GMime writes to a
// string. Part of the .eml module; GMime must be initialised.
#pragma once

#include <gmime/gmime.h>

#include <memory>
#include <string>

#include "emulation/exchange/stored_message.h"

namespace mapiemu {

// A new reference to a read-only stream over the bytes.
GMimeStream* newBytesStream(std::shared_ptr<const AttachmentBytes> bytes);

// A new reference to a write-only stream appending to `text`, which must
// outlive it.
GMimeStream* newStringSink(std::string& text);

}  // namespace mapiemu
