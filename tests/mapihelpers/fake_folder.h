// A folder whose children are given: folders or, for the path tests that need
// one, an entry that opens as something other than a folder.
#pragma once

#include <string>
#include <vector>

#include "emulation/core/table.h"
#include "tests/support/fake_prop_object.h"

namespace fakes {

// Serves a folder tree held in memory to code that walks MAPI folders. The hierarchy table lists
// the name and entry identifier of each direct child, and OpenEntry turns such an identifier into
// a new folder over that child's own children. A walk therefore alternates between the two calls,
// one level at a time. The other folder calls overridden here answer MAPI_E_NO_SUPPORT.
class FakeFolder : public FakePropObject<IMAPIFolder> {
public:
    // A child holds its whole subtree by value. Siblings may share a display name, but they need
    // different entry identifiers, since OpenEntry takes the first match.
    struct Child {
        std::string displayName;
        std::string entryId;
        ULONG objectType;            // what OpenEntry reports for it
        std::vector<Child> children;  // of a folder
    };

    explicit FakeFolder(std::vector<Child> children) : children_(std::move(children)) {}

    // Rows keep the order of the children. The object type is not among the columns, so a caller
    // learns it only by opening the entry.
    HRESULT GetHierarchyTable(ULONG, LPMAPITABLE* table) override {
        std::vector<mapiemu::PropertyBag> rows;
        for (const Child& child : children_) {
            mapiemu::PropertyBag row;
            row.set(mapiemu::Property::text(PR_DISPLAY_NAME, child.displayName));
            row.set(mapiemu::Property::binary(PR_ENTRYID, child.entryId));
            rows.push_back(row);
        }
        *table = mapiemu::Table::fromRows(rows, {PR_DISPLAY_NAME, PR_ENTRYID});
        return S_OK;
    }
    // Only direct children are searched, so a grandchild's identifier gives MAPI_E_NOT_FOUND and
    // leaves both outputs untouched.
    HRESULT OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG, ULONG* objectType,
                      LPUNKNOWN* opened) override {
        // Built from pointer and size, so an identifier may contain NUL bytes.
        std::string entryId(reinterpret_cast<const char*>(lpEntryID), cbEntryID);
        for (const Child& child : children_) {
            // The match reports the child's own type, but the object behind it is a FakeFolder
            // even for MAPI_MESSAGE. It gets a copy of the children and so does not depend on this
            // folder staying alive. The static_cast selects the IMAPIFolder base first, because
            // reinterpret_cast adjusts no pointer. The caller has to release the object.
            if (child.entryId != entryId) continue;
            *objectType = child.objectType;
            *opened = reinterpret_cast<LPUNKNOWN>(static_cast<IMAPIFolder*>(new FakeFolder(child.children)));
            return S_OK;
        }
        return MAPI_E_NOT_FOUND;
    }

    HRESULT GetContentsTable(ULONG, LPMAPITABLE*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT SetSearchCriteria(LPSRestriction, LPENTRYLIST, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT GetSearchCriteria(ULONG, LPSRestriction*, LPENTRYLIST*, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT CreateMessage(LPCIID, ULONG, LPMESSAGE*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT CopyMessages(LPENTRYLIST, LPCIID, LPVOID, ULONG_PTR, LPMAPIPROGRESS, ULONG) override {
        return MAPI_E_NO_SUPPORT;
    }
    HRESULT DeleteMessages(LPENTRYLIST, ULONG_PTR, LPMAPIPROGRESS, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT CreateFolder(ULONG, LPTSTR, LPTSTR, LPCIID, ULONG, LPMAPIFOLDER*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT CopyFolder(ULONG, LPENTRYID, LPCIID, LPVOID, LPTSTR, ULONG_PTR, LPMAPIPROGRESS, ULONG) override {
        return MAPI_E_NO_SUPPORT;
    }
    HRESULT DeleteFolder(ULONG, LPENTRYID, ULONG_PTR, LPMAPIPROGRESS, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT SetReadFlags(LPENTRYLIST, ULONG_PTR, LPMAPIPROGRESS, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT GetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT SetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    HRESULT SaveContentsSort(LPSSortOrderSet, ULONG) override { return MAPI_E_NO_SUPPORT; }
    HRESULT EmptyFolder(ULONG_PTR, LPMAPIPROGRESS, ULONG) override { return MAPI_E_NO_SUPPORT; }

protected:
    // IMAPIFolder derives from IMAPIContainer, and that from IMAPIProp, so one object can answer
    // for all three.
    bool supportsInterface(REFIID riid) const override {
        return mapiemu::sameIid(riid, IID_IMAPIFolder) || mapiemu::sameIid(riid, IID_IMAPIContainer) ||
               mapiemu::sameIid(riid, IID_IMAPIProp);
    }

private:
    std::vector<Child> children_;
};

}  // namespace fakes
