// The interface identifiers MAPI documents. MAPI's own interfaces share the
// OLE family {000203xx-0000-0000-C000-000000000046}.
#include "mapiemu/mapi.h"

namespace {

// Only the first field varies within the family: oleGuid(0x00020303) is
// {00020303-0000-0000-C000-000000000046}. Being constexpr, it lets the identifiers below be
// constants, ready before any static constructor runs.
constexpr IID oleGuid(DWORD data1) { return IID{data1, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }

}  // namespace

extern "C" {

const IID IID_IUnknown = oleGuid(0x00000000);
const IID IID_IStream = oleGuid(0x0000000C);
// Not of the OLE family, so it is spelled out in full.
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IMAPISession = oleGuid(0x00020300);
const IID IID_IMAPITable = oleGuid(0x00020301);
const IID IID_IMAPIProp = oleGuid(0x00020303);
const IID IID_IMsgStore = oleGuid(0x00020306);
const IID IID_IMessage = oleGuid(0x00020307);
const IID IID_IAttachment = oleGuid(0x00020308);
const IID IID_IAddrBook = oleGuid(0x00020309);
const IID IID_IMailUser = oleGuid(0x0002030A);
const IID IID_IMAPIContainer = oleGuid(0x0002030B);
const IID IID_IMAPIFolder = oleGuid(0x0002030C);
const IID IID_IProfAdmin = oleGuid(0x0002031C);
const IID IID_IMsgServiceAdmin = oleGuid(0x0002031D);

}  // extern "C"
