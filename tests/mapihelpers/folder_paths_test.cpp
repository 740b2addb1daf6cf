// Folder paths against the mailbox of an emulated Exchange server, logged on
// through MAPILogonEx as the bridge does.
#include "mapihelpers/folder_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "common/mapi_owners.h"
#include "tests/support/leak_check.h"
#include "mapihelpers/store_helpers.h"
#include "tests/support/workstation.h"

namespace {

// Resolves folder paths in the mailbox of an emulated Exchange profile. SetUp builds on itself:
// mailbox, profile, MAPIInitialize, logon, default store, open store. The tests then turn paths
// into entry identifiers or open folders, and openedFolderName reads back the display name to show
// which folder was reached. TearDown undoes the MAPI steps in reverse order.
class FolderPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::mapiemu(workstation.root(), {"mailbox", "add", "EXSRV", "alice", "Alice Archer"});
        testsupport::mapiemu(workstation.root(), {"profile", "add", "Alice", "--exchange", "EXSRV", "alice"});
        MAPIINIT_0 init = {MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
        ASSERT_EQ(MAPIInitialize(&init), S_OK);
        // Set only after MAPIInitialize has succeeded. TearDown also runs when an assertion ends
        // SetUp early, and must not uninitialize what was never initialized.
        initialized = true;
        // MAPILogonEx takes a pointer to non-const text, so the name is a local array and not a
        // literal.
        char profile[] = "Alice";
        ASSERT_EQ(MAPILogonEx(0, profile, nullptr, MAPI_NEW_SESSION | MAPI_EXTENDED, session.put()), S_OK);
        ULONG storeIdSize = 0;
        MapiBuffer<ENTRYID> storeId;
        ASSERT_EQ(HrMAPIFindDefaultMsgStore(session.get(), &storeIdSize, storeId.put()), S_OK);
        // With MAPI_DEFERRED_ERRORS the open may succeed at first and report a problem only on a
        // later call that uses the store.
        ASSERT_EQ(session->OpenMsgStore(0, storeIdSize, storeId.get(), nullptr, MDB_WRITE | MAPI_DEFERRED_ERRORS,
                                        store.put()),
                  S_OK);
    }

    void TearDown() override {
        // The owners are members and would otherwise release only after TearDown, when MAPI has
        // already been uninitialized.
        store.reset();
        session.reset();
        if (initialized) MAPIUninitialize();
    }

    // The display name of the folder a path opens, or the failure.
    HRESULT openedFolderName(const std::string& path, std::string& name) {
        MapiObject<IMAPIFolder> folder;
        HRESULT result = HrMAPIOpenFolderEx(store.get(), '\\', path.c_str(), folder.put());
        if (FAILED(result)) {
            // A failed open must not leave a folder pointer behind.
            EXPECT_FALSE(folder);
            return result;
        }
        MapiBuffer<SPropValue> displayName;
        EXPECT_EQ(HrGetOneProp(folder.get(), PR_DISPLAY_NAME, displayName.put()), S_OK);
        // The check above does not stop the function, hence the guard. The text is copied while
        // its buffer is still alive.
        if (displayName) name = displayName->Value.lpszA;
        return result;
    }

    // Declared first and so destroyed last, after the session and store that work on it.
    testsupport::FreshWorkstation workstation;
    bool initialized = false;
    MapiObject<IMAPISession> session;
    MapiObject<IMsgStore> store;
};

struct PathCase {
    std::string path;
    HRESULT expected;
    const char* folderName;  // when the path opens a folder
};

TEST_F(FolderPathsTest, ResolvesRootTokensAndDisplayNames) {
    // The root folder itself has an empty display name, and Inbox lies below Top of Information
    // Store, so "\\Inbox" is not found from the root. An unknown token, even one of 300
    // characters, gives STORE_NOT_FOUND. PR_IPM_DAF_ENTRYID gives MAPI_E_NOT_FOUND instead, which
    // keeps the two failures apart.
    const PathCase cases[] = {
        {"@PR_IPM_SUBTREE_ENTRYID\\Inbox", S_OK, "Inbox"},
        {"@PR_IPM_SUBTREE_ENTRYID\\INBOX", S_OK, "Inbox"},
        {"\\\\@pr_ipm_subtree_entryid\\\\inbox\\\\", S_OK, "Inbox"},
        {"@PR_IPM_SUBTREE_ENTRYID", S_OK, "Top of Information Store"},
        {"@PR_IPM_SUBTREE_ENTRYID\\", S_OK, "Top of Information Store"},
        {"@PR_IPM_SUBTREE_ENTRYID\\sent items", S_OK, "Sent Items"},
        {"@pr_ipm_inbox_entryid", S_OK, "Inbox"},
        {"@PR_IPM_OUTBOX_ENTRYID", S_OK, "Outbox"},
        {"@PR_IPM_WASTEBASKET_ENTRYID", S_OK, "Deleted Items"},
        {"Top of Information Store\\Outbox", S_OK, "Outbox"},
        {"", S_OK, ""},
        {"\\\\", S_OK, ""},
        {"\\\\Inbox", STORE_NOT_FOUND, nullptr},
        {"@PR_NO_SUCH_ROOT\\Inbox", STORE_NOT_FOUND, nullptr},
        {"@" + std::string(299, 'A') + "\\Inbox", STORE_NOT_FOUND, nullptr},
        {"@PR_IPM_DAF_ENTRYID\\Inbox", MAPI_E_NOT_FOUND, nullptr},
        {"@PR_IPM_SUBTREE_ENTRYID\\Inbox\\Archive", STORE_NOT_FOUND, nullptr},
        {"@PR_IPM_SUBTREE_ENTRYID\\Nowhere\\Inbox", STORE_NOT_FOUND, nullptr},
    };
    for (const PathCase& test : cases) {
        SCOPED_TRACE("path " + test.path);
        // Made anew for each path, so a buffer left over is reported under the path that caused
        // it.
        testsupport::LeakCheck buffers;
        // Differs from the empty name expected for the root folder, so that row passes only if a
        // name was really read.
        std::string name = "(not opened)";
        EXPECT_EQ(openedFolderName(test.path, name), test.expected);
        if (test.folderName) {
            EXPECT_EQ(name, test.folderName);
        }
        EXPECT_EQ(buffers.newBuffers(), 0);
    }
}

TEST_F(FolderPathsTest, AnEmptyPathNamesTheStoresRootFolderWithoutAnEntryIdentifier) {
    ULONG entryIdSize = 5;
    // Any non-null address will do, as it is never read through: the helper has to replace it with
    // null. A plain pointer is used because an owner would try to free it.
    LPENTRYID entryId = reinterpret_cast<LPENTRYID>(&entryIdSize);
    EXPECT_EQ(HrFolderPathId(store.get(), '\\', "", &entryIdSize, &entryId), S_OK);
    EXPECT_EQ(entryIdSize, 0u);
    EXPECT_EQ(entryId, nullptr);
}

TEST_F(FolderPathsTest, WellKnownRootsAreMatchedByTheirWholeName) {
    ULONG entryIdSize = 0;
    MapiBuffer<ENTRYID> entryId;
    // This name lacks the end of a known root and the next has one letter too many, so a match by
    // prefix in either direction would be caught.
    EXPECT_EQ(HrWellKnownFolderId(store.get(), "@PR_IPM_SUBTREE", &entryIdSize, entryId.put()), STORE_NOT_FOUND);
    EXPECT_EQ(HrWellKnownFolderId(store.get(), "@PR_IPM_SUBTREE_ENTRYIDX", &entryIdSize, entryId.put()),
              STORE_NOT_FOUND);
    // Case may differ as long as the whole name matches.
    EXPECT_EQ(HrWellKnownFolderId(store.get(), "@Pr_Ipm_Subtree_EntryId", &entryIdSize, entryId.put()), S_OK);
    EXPECT_TRUE(entryId);
}

}  // namespace
