// IAttach of the emulated Exchange server: one attachment of an open
// message, edited on its own and handed back to the message by SaveChanges.
#pragma once

#include "emulation/exchange/message_content.h"
#include "emulation/exchange/prop_object.h"

namespace mapiemu {

class MessageObject;

class AttachmentObject : public PropObject<IAttach> {
public:
    // Holds a reference to its message for as long as it lives.
    AttachmentObject(MessageObject* message, AttachmentContent content, bool writable);
    ~AttachmentObject() override;

    HRESULT GetProps(LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues,
                     LPSPropValue* lppPropArray) override;
    HRESULT SaveChanges(ULONG ulFlags) override;
    HRESULT OpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags,
                         LPUNKNOWN* lppUnk) override;
    HRESULT SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override;
    HRESULT DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) override;

protected:
    bool supportsInterface(REFIID riid) const override;
    HRESULT currentProperties(PropertyBag& properties) override;

private:
    // Bytes still in the message file become the property before a change.
    void takeInBytes();

    MessageObject* message_;
    bool withData_ = true;  // what currentProperties reports next
    AttachmentContent content_;
    bool writable_;
};

}  // namespace mapiemu
