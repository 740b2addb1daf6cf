// IMAPISession of a logon to a profile with the emulated Exchange service
// (and, or instead, personal folders): its store and status tables, stores,
// address book and identity.
#pragma once

#include <memory>

#include "emulation/core/object.h"
#include "emulation/exchange/logon_context.h"

namespace mapiemu {

// One logged-on session as a COM object. Its own state is just the shared context and the
// logged-off mark; stores, tables and address books are created anew on each call and hold the
// context themselves, so they do not depend on the session object staying alive.
class ExchangeSession : public ComObject<IMAPISession> {
public:
    explicit ExchangeSession(std::shared_ptr<LogonContext> context);

    HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) override;
    HRESULT GetMsgStoresTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT OpenMsgStore(ULONG_PTR ulUIParam, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                         LPMDB* lppMDB) override;
    HRESULT OpenAddressBook(ULONG_PTR ulUIParam, LPCIID lpInterface, ULONG ulFlags, LPADRBOOK* lppAdrBook) override;
    HRESULT OpenProfileSection(LPMAPIUID lpUID, LPCIID lpInterface, ULONG ulFlags, LPPROFSECT* lppProfSect) override;
    HRESULT GetStatusTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
                      LPUNKNOWN* lppUnk) override;
    HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
                            ULONG ulFlags, ULONG* lpulResult) override;
    // Not supported, like Unadvise: no connection is ever made and the connection number comes
    // back as 0.
    HRESULT Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
                   ULONG* lpulConnection) override;
    HRESULT Unadvise(ULONG ulConnection) override;
    HRESULT MessageOptions(ULONG_PTR ulUIParam, ULONG ulFlags, LPTSTR lpszAdrType, LPMESSAGE lpMessage) override;
    HRESULT QueryDefaultMessageOpt(LPTSTR lpszAdrType, ULONG ulFlags, ULONG* lpcValues,
                                   LPSPropValue* lppOptions) override;
    HRESULT EnumAdrTypes(ULONG ulFlags, ULONG* lpcAdrTypes, LPTSTR** lpppszAdrTypes) override;
    // Succeeds with the warning MAPI_W_NO_SERVICE when no mailbox stands behind the session, so
    // callers should test with FAILED and not compare with S_OK.
    HRESULT QueryIdentity(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override;
    HRESULT Logoff(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG ulReserved) override;
    HRESULT SetDefaultStore(ULONG ulFlags, ULONG cbEntryID, LPENTRYID lpEntryID) override;
    HRESULT AdminServices(ULONG ulFlags, LPSERVICEADMIN* lppServiceAdmin) override;
    HRESULT ShowForm(ULONG_PTR ulUIParam, LPMDB lpMsgStore, LPMAPIFOLDER lpParentFolder, LPCIID lpInterface,
                     ULONG ulMessageToken, LPMESSAGE lpMessageSent, ULONG ulFlags, ULONG ulMessageStatus,
                     ULONG ulMessageFlags, ULONG ulAccess, LPSTR lpszMessageClass) override;
    HRESULT PrepareForm(LPCIID lpInterface, LPMESSAGE lpMessage, ULONG* lpulMessageToken) override;

protected:
    // Asked about an interface identifier; true for IMAPISession alone.
    bool supportsInterface(REFIID riid) const override;

private:
    // The fault plan first, then MAPI_E_END_OF_SESSION after Logoff.
    HRESULT enter(const char* method);
    // Records the failure in the shared context and returns the code to hand on.
    HRESULT fail(HRESULT result, std::string text);
    // Runs enter() first, then fails with MAPI_E_NO_SUPPORT; it never succeeds.
    HRESULT unsupported(const char* method);

    // Shared with the objects this session creates, which keep it alive after the session is
    // released.
    std::shared_ptr<LogonContext> context_;
    // Set by a successful Logoff and never cleared. It lives here and not in the context, so
    // objects opened earlier do not learn of it through the context.
    bool loggedOff_ = false;
};

}  // namespace mapiemu
