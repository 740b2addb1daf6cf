// IMsgStore of the emulated Exchange server: a mailbox's private store, the
// server's public store, or a personal folders store, with the properties
// real providers give theirs.
#pragma once

#include "emulation/exchange/prop_object.h"
#include "emulation/exchange/store_entries.h"

namespace mapiemu {

class MessageStore : public PropObject<IMsgStore> {
public:
    MessageStore(std::shared_ptr<LogonContext> context, StoreAccess access);

    HRESULT Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
                   ULONG* lpulConnection) override;
    HRESULT Unadvise(ULONG ulConnection) override;
    HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
                            ULONG ulFlags, ULONG* lpulResult) override;
    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
                      LPUNKNOWN* lppUnk) override;
    HRESULT SetReceiveFolder(LPTSTR lpszMessageClass, ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) override;
    HRESULT GetReceiveFolder(LPTSTR lpszMessageClass, ULONG ulFlags, ULONG* lpcbEntryID, LPENTRYID* lppEntryID,
                             LPTSTR* lppszExplicitClass) override;
    HRESULT GetReceiveFolderTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT StoreLogoff(ULONG* lpulFlags) override;
    HRESULT AbortSubmit(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags) override;
    HRESULT GetOutgoingQueue(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT SetLockState(LPMESSAGE lpMessage, ULONG ulLockState) override;
    HRESULT FinishedMsg(ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) override;
    HRESULT NotifyNewMail(LPNOTIFICATION lpNotification) override;

protected:
    bool supportsInterface(REFIID riid) const override;
    HRESULT currentProperties(PropertyBag& properties) override;

private:
    // MAPI_E_END_OF_SESSION once the store is logged off, else S_OK.
    HRESULT checkLoggedOn(const char* method);

    StoreAccess access_;
    bool loggedOff_ = false;
};

// The properties of a store as its GetProps and the message store table show
// them.
PropertyBag storePropertiesOf(const LogonContext& context, const StoreLocation& store);

}  // namespace mapiemu
