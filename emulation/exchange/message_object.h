// IMessage of the emulated Exchange server: a message held in memory while
// it is open, written to its folder's Maildir as an .eml file by SaveChanges,
// handed to the transport by SubmitMessage.
#pragma once

#include "emulation/exchange/message_content.h"
#include "emulation/exchange/prop_object.h"
#include "emulation/exchange/store_entries.h"
#include "emulation/exchange/stored_messages.h"

namespace mapiemu {

class MessageObject : public PropObject<IMessage> {
public:
    // The message `uniqueName` of a folder; MAPI_E_NOT_FOUND when it is gone.
    static HRESULT open(const std::shared_ptr<LogonContext>& context, const StoreAccess& access, StoreFolder folder,
                        const std::string& uniqueName, bool writable, MessageObject** message);
    // A new message in a folder, saved there by its first SaveChanges.
    static MessageObject* create(const std::shared_ptr<LogonContext>& context, const StoreAccess& access,
                                 StoreFolder folder);
    // A message attached to another, read-only.
    static MessageObject* embedded(const std::shared_ptr<LogonContext>& context, const StoreAccess& access,
                                   const std::string& contents);

    HRESULT SaveChanges(ULONG ulFlags) override;
    HRESULT OpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG ulInterfaceOptions, ULONG ulFlags,
                         LPUNKNOWN* lppUnk) override;
    HRESULT SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override;
    HRESULT DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) override;

    HRESULT GetAttachmentTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT OpenAttach(ULONG ulAttachmentNum, LPCIID lpInterface, ULONG ulFlags, LPATTACH* lppAttach) override;
    HRESULT CreateAttach(LPCIID lpInterface, ULONG ulFlags, ULONG* lpulAttachmentNum, LPATTACH* lppAttach) override;
    HRESULT DeleteAttach(ULONG ulAttachmentNum, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                         ULONG ulFlags) override;
    HRESULT GetRecipientTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT ModifyRecipients(ULONG ulFlags, LPADRLIST lpMods) override;
    HRESULT SubmitMessage(ULONG ulFlags) override;
    HRESULT SetReadFlag(ULONG ulFlags) override;

    // An attachment's SaveChanges hands its content back here.
    void keepAttachment(const AttachmentContent& attachment);
    const StoreAccess& access() const { return access_; }

protected:
    bool supportsInterface(REFIID riid) const override;
    HRESULT currentProperties(PropertyBag& properties) override;

private:
    MessageObject(std::shared_ptr<LogonContext> context, StoreAccess access, MessagePlace place,
                  MessageContent content, bool writable, bool isNew);

    // Why a method cannot change the message now, or S_OK.
    HRESULT checkChangeable(const char* method);
    // Writes the message to its folder: the file when it changed, the
    // Maildir flags always.
    HRESULT writeToFolder(std::string& failure);
    HRESULT applyRecipientChanges(ULONG ulFlags, const ADRLIST& mods);

    StoreAccess access_;
    MessagePlace place_;
    MessageContent content_;
    bool writable_;
    bool isNew_;
    bool isEmbedded_ = false;
    bool submitted_ = false;
    bool closed_ = false;  // saved without KEEP_OPEN_*
    bool dirty_ = false;   // changed since it was read or saved
    ULONG nextAttachmentNumber_ = 0;
    LONG nextRowId_ = 0;
};

}  // namespace mapiemu
