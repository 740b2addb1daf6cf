// IMAPIFolder of the emulated Exchange server: a folder of a store, its
// hierarchy and contents tables (live over the Maildir), and the messages
// created, moved and deleted in it.
#pragma once

#include "emulation/exchange/prop_object.h"
#include "emulation/exchange/store_entries.h"

namespace mapiemu {

// An open folder as a client holds it. It keeps no messages or counts, just which folder it is and
// how it was opened; the rest is looked up in the Maildir at each call. Several objects may
// therefore stand for one folder and see each other's changes.
class MailFolderObject : public PropObject<IMAPIFolder> {
public:
    // The folder must exist in the kind of store that access names, since its properties are built
    // from that definition.
    MailFolderObject(std::shared_ptr<LogonContext> context, StoreAccess access, StoreFolder folder, bool writable);

    HRESULT GetContentsTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT GetHierarchyTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags, ULONG* lpulObjType,
                      LPUNKNOWN* lppUnk) override;
    HRESULT SetSearchCriteria(LPSRestriction lpRestriction, LPENTRYLIST lpContainerList, ULONG ulSearchFlags) override;
    HRESULT GetSearchCriteria(ULONG ulFlags, LPSRestriction* lppRestriction, LPENTRYLIST* lppContainerList,
                              ULONG* lpulSearchState) override;

    HRESULT CreateMessage(LPCIID lpInterface, ULONG ulFlags, LPMESSAGE* lppMessage) override;
    HRESULT CopyMessages(LPENTRYLIST lpMsgList, LPCIID lpInterface, LPVOID lpDestFolder, ULONG_PTR ulUIParam,
                         LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    HRESULT DeleteMessages(LPENTRYLIST lpMsgList, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                           ULONG ulFlags) override;
    HRESULT CreateFolder(ULONG ulFolderType, LPTSTR lpszFolderName, LPTSTR lpszFolderComment, LPCIID lpInterface,
                         ULONG ulFlags, LPMAPIFOLDER* lppFolder) override;
    HRESULT CopyFolder(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, LPVOID lpDestFolder,
                       LPTSTR lpszNewFolderName, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    HRESULT DeleteFolder(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress,
                         ULONG ulFlags) override;
    HRESULT SetReadFlags(LPENTRYLIST lpMsgList, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    HRESULT GetMessageStatus(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulFlags, ULONG* lpulMessageStatus) override;
    HRESULT SetMessageStatus(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulNewStatus, ULONG ulNewStatusMask,
                             ULONG* lpulOldStatus) override;
    HRESULT SaveContentsSort(LPSSortOrderSet lpSortCriteria, ULONG ulFlags) override;
    HRESULT EmptyFolder(ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;

    // The reference is valid as long as this object lives; copy it to keep it longer.
    const StoreAccess& access() const { return access_; }
    StoreFolder folder() const { return folder_; }

protected:
    // Accepts IMAPIFolder and the two interfaces it derives from, IMAPIContainer and IMAPIProp.
    bool supportsInterface(REFIID riid) const override;
    // Replaces the whole bag with values read at this moment.
    HRESULT currentProperties(PropertyBag& properties) override;

private:
    // The message a list entry names in this folder, or nothing.
    std::optional<std::string> messageNameOf(const SBinary& entryId) const;

    // Its store part, together with folder_, finds the Maildir and decides which entry ids belong
    // here. The whole of it is passed on to the entries opened and the messages created from this
    // folder.
    StoreAccess access_;
    StoreFolder folder_;
    // Set when the folder is opened and not changed later. CreateMessage, DeleteMessages and
    // EmptyFolder refuse to work without it, and so does CopyMessages for its destination and for
    // the source of a move.
    bool writable_;
};

// The properties of a folder as its own GetProps and its parent's hierarchy
// table report them.
PropertyBag folderPropertiesOf(const LogonContext& context, const StoreLocation& store, StoreFolder folder);

}  // namespace mapiemu
