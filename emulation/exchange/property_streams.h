// OpenProperty's IStream over a text or binary property: read from the value
// as it stands, and, when opened for writing, the committed bytes become the
// property's new value.
#pragma once

#include <functional>
#include <string>

#include "emulation/core/properties.h"
#include "emulation/exchange/stored_message.h"

namespace mapiemu {

// Checks OpenProperty's arguments for a stream on `tag` (an IStream, a text
// or binary type, MAPI_CREATE only with MAPI_MODIFY, write access) and opens
// it; `failure` explains a failed result.
HRESULT openPropertyStream(const PropertyBag& properties, ULONG tag, LPCIID lpiid, ULONG ulFlags, bool writable,
                           std::function<void(const Property&)> onCommit, LPUNKNOWN* lppUnk, std::string& failure);

// The same for a binary whose bytes are still in the message file: read-only,
// read from the file as the caller reads the stream.
HRESULT openBytesStream(std::shared_ptr<const AttachmentBytes> bytes, LPCIID lpiid, ULONG ulFlags,
                        LPUNKNOWN* lppUnk, std::string& failure);

}  // namespace mapiemu
