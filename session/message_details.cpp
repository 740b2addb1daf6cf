// What a received message holds beyond the snapshot's columns: when it
// arrived, its sender's address, its Internet message identifier, its size
// and its HTML body, each read from the message itself.
#include <string>

#include "session/mapi_session.h"
#include "session/row_values.h"

namespace {

// The snapshot's column of PR_MESSAGE_DELIVERY_TIME (see inbox.cpp).
constexpr ULONG kDeliveryTimeColumn = 4;

// A property too long for one value comes through a stream in pieces of
// this size.
constexpr ULONG kStreamPieceSize = 4096;

const SPropValue* valueOf(const SPropValue* values, ULONG count, ULONG tag) {
    for (ULONG i = 0; i < count; ++i)
        if (values[i].ulPropTag == tag) return &values[i];
    return nullptr;
}

}  // namespace

std::optional<ULONGLONG> MapiSession::receivedDeliveryTime(int index) {
    const SPropValue* time = columnValue(receivedRow(index), kDeliveryTimeColumn, PR_MESSAGE_DELIVERY_TIME);
    if (!time) return std::nullopt;
    return (static_cast<ULONGLONG>(time->Value.ft.dwHighDateTime) << 32) | time->Value.ft.dwLowDateTime;
}

// The message's values of the tags asked for; a tag it lacks comes back as
// a PT_ERROR value, which valueOf does not find.
void MapiSession::receivedValues(int index, LPSPropTagArray tags, ULONG& count, MapiBuffer<SPropValue>& values) {
    receivedRow(index);
    MapiObject<IMessage> message;
    openRowMessage(index, MAPI_BEST_ACCESS, message, "OpenEntry", kReadFailed);
    lastResult = message->GetProps(tags, 0, &count, values.put());
    check(lastResult, "GetProps", kReadFailed);
    lastResult = S_OK;
}

OwnedText MapiSession::receivedSenderAddress(int index) {
    static SizedSPropTagArray(3, tags) = {3, {PR_SENDER_SMTP_ADDRESS, PR_SENDER_ADDRTYPE, PR_SENDER_EMAIL_ADDRESS}};
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    receivedValues(index, reinterpret_cast<LPSPropTagArray>(&tags), count, values);
    if (const SPropValue* smtp = valueOf(values.get(), count, PR_SENDER_SMTP_ADDRESS)) return std::string(smtp->Value.lpszA);
    // Without the SMTP form, the address in the store's own type (an
    // Exchange sender's is its directory name).
    if (const SPropValue* address = valueOf(values.get(), count, PR_SENDER_EMAIL_ADDRESS))
        return std::string(address->Value.lpszA);
    return std::nullopt;
}

OwnedText MapiSession::receivedMessageId(int index) {
    static SizedSPropTagArray(1, tags) = {1, {PR_INTERNET_MESSAGE_ID}};
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    receivedValues(index, reinterpret_cast<LPSPropTagArray>(&tags), count, values);
    if (const SPropValue* id = valueOf(values.get(), count, PR_INTERNET_MESSAGE_ID)) return std::string(id->Value.lpszA);
    return std::nullopt;
}

std::optional<LONG> MapiSession::receivedSize(int index) {
    static SizedSPropTagArray(1, tags) = {1, {PR_MESSAGE_SIZE}};
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    receivedValues(index, reinterpret_cast<LPSPropTagArray>(&tags), count, values);
    if (const SPropValue* size = valueOf(values.get(), count, PR_MESSAGE_SIZE)) return size->Value.l;
    return std::nullopt;
}

std::optional<HtmlBody> MapiSession::receivedHtml(int index) {
    receivedRow(index);
    MapiObject<IMessage> message;
    openRowMessage(index, MAPI_BEST_ACCESS, message, "OpenEntry", kBodyFailed);

    static SizedSPropTagArray(2, tags) = {2, {PR_HTML, PR_INTERNET_CPID}};
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    lastResult = message->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), 0, &count, values.put());
    check(lastResult, "GetProps", kBodyFailed);
    lastResult = S_OK;

    HtmlBody html;
    if (const SPropValue* codePage = valueOf(values.get(), count, PR_INTERNET_CPID))
        html.codePage = static_cast<ULONG>(codePage->Value.l);
    if (const SPropValue* bytes = valueOf(values.get(), count, PR_HTML)) {
        html.bytes.assign(reinterpret_cast<const char*>(bytes->Value.bin.lpb), bytes->Value.bin.cb);
        return html;
    }
    const SPropValue* missing = valueOf(values.get(), count, CHANGE_PROP_TYPE(PR_HTML, PT_ERROR));
    if (!missing || missing->Value.err != MAPI_E_NOT_ENOUGH_MEMORY) return std::nullopt;

    // Too long for one value: the store streams it instead.
    MapiObject<IStream> stream;
    lastResult = message->OpenProperty(PR_HTML, &IID_IStream, 0, 0, stream.putUnknown());
    check(lastResult, "OpenProperty", kBodyFailed);
    char piece[kStreamPieceSize];
    ULONG pieceLength = 0;
    do {
        pieceLength = 0;
        lastResult = stream->Read(piece, kStreamPieceSize, &pieceLength);
        check(lastResult, "Read", kBodyFailed);
        html.bytes.append(piece, pieceLength);
    } while (pieceLength > 0);
    lastResult = S_OK;
    return html;
}
