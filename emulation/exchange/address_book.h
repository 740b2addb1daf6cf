// IAddrBook of an emulated Exchange logon: the server's directory (one mail
// user per mailbox) and one-off addresses.
#pragma once

#include "emulation/exchange/prop_object.h"

namespace mapiemu {

// OpenEntry, CompareEntryIDs, CreateOneOff and ResolveName do the work; the remaining IAddrBook
// methods are declared because the interface demands them. The class keeps no directory of its own
// but asks the logon context for it on each lookup.
class AddressBook : public PropObject<IAddrBook> {
public:
    explicit AddressBook(std::shared_ptr<LogonContext> context);

    // On success lppUnk holds an IMailUser pointer, whichever of the accepted interfaces was asked
    // for, and the caller has to release it. Once the pointer arguments have been checked, a
    // failure leaves null and 0 in the outputs.
    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
                      LPUNKNOWN* lppUnk) override;
    // lpulResult is written only on success, so it means nothing after an error.
    HRESULT CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2,
                            ULONG ulFlags, ULONG* lpulResult) override;
    HRESULT Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
                   ULONG* lpulConnection) override;
    HRESULT Unadvise(ULONG ulConnection) override;
    // The identifier contains the name, type and address themselves, so OpenEntry can later
    // rebuild the recipient from it alone.
    HRESULT CreateOneOff(LPTSTR lpszName, LPTSTR lpszAdrType, LPTSTR lpszAddress, ULONG ulFlags, ULONG* lpcbEntryID,
                         LPENTRYID* lppEntryID) override;
    HRESULT NewEntry(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cbEIDContainer, LPENTRYID lpEIDContainer,
                     ULONG cbEIDNewEntryTpl, LPENTRYID lpEIDNewEntryTpl, ULONG* lpcbEIDNewEntry,
                     LPENTRYID* lppEIDNewEntry) override;
    // lpAdrList is input and output at once: unresolved entries get a new value array in place.
    // The window handle and the title are ignored.
    HRESULT ResolveName(ULONG_PTR ulUIParam, ULONG ulFlags, LPTSTR lpszNewEntryTitle, LPADRLIST lpAdrList) override;
    HRESULT Address(ULONG_PTR* lpulUIParam, LPVOID lpAdrParms, LPADRLIST* lppAdrList) override;
    HRESULT Details(ULONG_PTR* lpulUIParam, LPVOID lpfnDismiss, LPVOID lpvDismissContext, ULONG cbEntryID,
                    LPENTRYID lpEntryID, LPVOID lpfButtonCallback, LPVOID lpvButtonContext, LPTSTR lpszButtonText,
                    ULONG ulFlags) override;
    HRESULT RecipOptions(ULONG_PTR ulUIParam, ULONG ulFlags, LPADRENTRY lpRecip) override;
    HRESULT QueryDefaultRecipOpt(LPTSTR lpszAdrType, ULONG ulFlags, ULONG* lpcValues,
                                 LPSPropValue* lppOptions) override;
    HRESULT GetPAB(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override;
    HRESULT SetPAB(ULONG cbEntryID, LPENTRYID lpEntryID) override;
    HRESULT GetDefaultDir(ULONG* lpcbEntryID, LPENTRYID* lppEntryID) override;
    HRESULT SetDefaultDir(ULONG cbEntryID, LPENTRYID lpEntryID) override;
    HRESULT GetSearchPath(ULONG ulFlags, LPSRowSet* lppSearchPath) override;
    HRESULT SetSearchPath(ULONG ulFlags, LPSRowSet lpSearchPath) override;
    HRESULT PrepareRecips(ULONG ulFlags, LPSPropTagArray lpPropTagArray, LPADRLIST lpRecipList) override;

protected:
    bool supportsInterface(REFIID riid) const override;
    // Reports just PR_OBJECT_TYPE, as the address book has no other properties here.
    HRESULT currentProperties(PropertyBag& properties) override;

private:
    // The properties of the mail user an entry identifier names, or nothing.
    std::optional<PropertyBag> mailUserOf(const std::string& entryId) const;
};

// IMailUser: a directory entry or a one-off address, read-only.
class MailUser : public PropObject<IMailUser> {
public:
    MailUser(std::shared_ptr<LogonContext> context, PropertyBag properties);

protected:
    bool supportsInterface(REFIID riid) const override;
    HRESULT currentProperties(PropertyBag& properties) override;

private:
    // Set by the constructor and copied out on each request, so an open mail user keeps the values
    // it was opened with even if its mailbox changes.
    PropertyBag properties_;
};

}  // namespace mapiemu
