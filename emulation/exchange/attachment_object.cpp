/*
 * Presents one attachment as a MAPI object working on its own AttachmentContent, which reaches the
 * message only through SaveChanges. The data can sit in two places: as content_.bytes, readable
 * without loading it whole, or as PR_ATTACH_DATA_BIN in the property bag. Reading prefers the
 * first; before an edit takeInBytes moves the data into the bag, and a committed data stream moves
 * it back. withData_ carries a hint from GetProps to currentProperties on whether the data is
 * needed at all.
 */
#include "emulation/exchange/attachment_object.h"

#include "emulation/exchange/base64_bytes.h"
#include "emulation/exchange/message_object.h"
#include "emulation/exchange/property_streams.h"

namespace mapiemu {

// The message must not be null, as its context is read before the body runs. The reference taken
// here is given back in the destructor and keeps message_ valid for SaveChanges and for opening
// embedded messages.
AttachmentObject::AttachmentObject(MessageObject* message, AttachmentContent content, bool writable)
    : PropObject(message->context(), "IAttach"), message_(message), content_(std::move(content)), writable_(writable) {
    message_->AddRef();
}

AttachmentObject::~AttachmentObject() { message_->Release(); }

bool AttachmentObject::supportsInterface(REFIID riid) const {
    return sameIid(riid, IID_IMAPIProp) || sameIid(riid, IID_IAttachment);
}

HRESULT AttachmentObject::currentProperties(PropertyBag& properties) {
    properties = attachmentPropertiesOf(content_, withData_);
    // Listed without being read from the file.
    if (!withData_ && content_.bytes) properties.set(Property::binary(PR_ATTACH_DATA_BIN, std::string()));
    // The hint holds for one call only; callers that do not set it get the full data.
    withData_ = true;
    return S_OK;
}

HRESULT AttachmentObject::GetProps(LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues,
                                   LPSPropValue* lppPropArray) {
    // Without a tag array all properties are wanted, the data included.
    bool asksForData = !lpPropTagArray;
    // Compares ids without types, so a request for the data with another type, such as
    // PT_UNSPECIFIED, also loads it.
    for (ULONG i = 0; lpPropTagArray && i < lpPropTagArray->cValues; ++i)
        if (PROP_ID(lpPropTagArray->aulPropTag[i]) == PROP_ID(PR_ATTACH_DATA_BIN)) asksForData = true;
    withData_ = asksForData;
    HRESULT result = PropObject::GetProps(lpPropTagArray, ulFlags, lpcValues, lppPropArray);
    // Restored here as well, so the hint cannot outlast a base call that returned without using
    // it.
    withData_ = true;
    return result;
}

void AttachmentObject::takeInBytes() {
    if (!content_.bytes) return;
    // A data property already in the bag wins, and the bytes are then dropped. This reads the
    // whole attachment into memory, so it is done only ahead of a change.
    if (!content_.properties.find(PR_ATTACH_DATA_BIN))
        content_.properties.set(Property::binary(PR_ATTACH_DATA_BIN, content_.bytes->all()));
    content_.bytes.reset();
}

HRESULT AttachmentObject::SaveChanges(ULONG ulFlags) {
    HRESULT planned = enter("SaveChanges");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~(KEEP_OPEN_READONLY | KEEP_OPEN_READWRITE | FORCE_SAVE | MAPI_DEFERRED_ERRORS))
        return fail(MAPI_E_UNKNOWN_FLAGS, "SaveChanges: unknown flags.");
    if (!writable_) return fail(MAPI_E_NO_ACCESS, "SaveChanges: the attachment was opened read-only.");
    // Hands over the content as it stands now. Edits made afterwards need another SaveChanges,
    // which works as long as KEEP_OPEN_READONLY has not ended write access.
    message_->keepAttachment(content_);
    if (ulFlags & KEEP_OPEN_READONLY) writable_ = false;
    return planned;
}

// Takes one of three paths: an embedded message opens as a read-only IMessage, unchanged binary
// data streams straight from content_.bytes, and the rest goes through a stream over a property
// value that reports changes through a callback.
HRESULT AttachmentObject::OpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG, ULONG ulFlags, LPUNKNOWN* lppUnk) {
    HRESULT planned = enter("OpenProperty");
    if (FAILED(planned)) return planned;
    if (lppUnk) *lppUnk = nullptr;
    if (ulPropTag == PR_ATTACH_DATA_OBJ && content_.embeddedMessage) {
        if (!lppUnk || !lpiid) return fail(MAPI_E_INVALID_PARAMETER, "OpenProperty: a missing argument.");
        if (!sameIid(*lpiid, IID_IMessage))
            return fail(MAPI_E_INTERFACE_NOT_SUPPORTED, "OpenProperty: an attached message opens as an IMessage.");
        if (ulFlags & MAPI_MODIFY) return fail(MAPI_E_NO_ACCESS, "OpenProperty: attached messages are read-only.");
        *lppUnk = static_cast<IMessage*>(MessageObject::embedded(context_, message_->access(), *content_.embeddedMessage));
        return planned;
    }
    std::string failure;
    // MAPI_BEST_ACCESS counts as a change only if the attachment is writable; on a read-only one
    // it can still take the direct path below.
    bool changes = (ulFlags & (MAPI_MODIFY | MAPI_CREATE)) || ((ulFlags & MAPI_BEST_ACCESS) && writable_);
    if (PROP_ID(ulPropTag) == PROP_ID(PR_ATTACH_DATA_BIN) && content_.bytes && !changes &&
        PROP_TYPE(ulPropTag) == PT_BINARY) {
        HRESULT opened = openBytesStream(content_.bytes, lpiid, ulFlags, lppUnk, failure);
        return FAILED(opened) ? fail(opened, failure) : planned;
    }
    if (changes && writable_) takeInBytes();
    // The stream works on properties built at this moment, data included. The callback holds a
    // reference to the attachment, so the client may release it before the stream and the write
    // still has somewhere to go.
    HRESULT result = openPropertyStream(
        attachmentPropertiesOf(content_, true), ulPropTag, lpiid, ulFlags, writable_,
        [self = heldReference(this)](const Property& value) {
            if (value.tag == PR_ATTACH_DATA_BIN) {
                // Held once from here on, however often the message is copied.
                self->content_.bytes = std::make_shared<BytesInMemory>(value.bytes);
                // A property left behind would win over the new bytes in takeInBytes and bring the
                // old data back.
                self->content_.properties.remove(PR_ATTACH_DATA_BIN);
            } else {
                self->content_.properties.set(value);
            }
        },
        lppUnk,
        failure);
    return FAILED(result) ? fail(result, failure) : planned;
}

HRESULT AttachmentObject::SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) {
    HRESULT planned = enter("SetProps");
    if (FAILED(planned)) return planned;
    if (lppProblems) *lppProblems = nullptr;
    if (cValues && !lpPropArray) return fail(MAPI_E_INVALID_PARAMETER, "SetProps: no values.");
    if (!writable_) return fail(MAPI_E_NO_ACCESS, "SetProps: the attachment was opened read-only.");
    // The edit applies to the bag alone, so the data has to be there first; otherwise a new
    // PR_ATTACH_DATA_BIN would stand beside the old bytes.
    takeInBytes();
    HRESULT result = applySetProps(content_.properties, cValues, lpPropArray, isComputedAttachmentProperty, lppProblems);
    return FAILED(result) ? fail(result, "SetProps: out of memory.") : planned;
}

HRESULT AttachmentObject::DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) {
    HRESULT planned = enter("DeleteProps");
    if (FAILED(planned)) return planned;
    if (lppProblems) *lppProblems = nullptr;
    if (!lpPropTagArray) return fail(MAPI_E_INVALID_PARAMETER, "DeleteProps: no tags.");
    if (!writable_) return fail(MAPI_E_NO_ACCESS, "DeleteProps: the attachment was opened read-only.");
    // Without this, deleting PR_ATTACH_DATA_BIN would leave content_.bytes behind and the data
    // would survive.
    takeInBytes();
    HRESULT result = applyDeleteProps(content_.properties, lpPropTagArray, isComputedAttachmentProperty, lppProblems);
    return FAILED(result) ? fail(result, "DeleteProps: out of memory.") : planned;
}

}  // namespace mapiemu
