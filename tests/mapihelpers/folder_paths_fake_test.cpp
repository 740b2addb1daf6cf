// Folder paths over a folder tree of our own making: deeper than a mailbox
// has, with an entry in the middle that is not a folder, and with root folder
// names that look like well-known roots.
#include <gtest/gtest.h>

#include <string>

#include "common/mapi_owners.h"
#include "tests/support/leak_check.h"
#include "mapihelpers/folder_paths.h"
#include "mapihelpers/store_helpers.h"
#include "tests/mapihelpers/fake_folder.h"
#include "tests/mapihelpers/fake_session.h"

namespace {

using Child = fakes::FakeFolder::Child;

// Runs the path helpers over fake folder trees and compares the entry identifiers they hand out.
// This tree has two siblings named Archive and a message with a folder below it, cases that decide
// which match wins and where a walk must stop. The table-driven tests keep their MAPI objects in
// an inner block, so that everything is released before the leak check is read.
fakes::FakeFolder* projectsTree() {
    return new fakes::FakeFolder({
        {"Archive", "id-archive", MAPI_FOLDER, {{"2024", "id-2024", MAPI_FOLDER, {{"Q1", "id-q1", MAPI_FOLDER, {}}}}}},
        {"Note", "id-note", MAPI_MESSAGE, {{"Inbox", "id-under-note", MAPI_FOLDER, {}}}},
        {"Archive", "id-second-archive", MAPI_FOLDER, {}},
    });
}

// The entry identifier a helper handed out: its bytes, or none at all.
void expectEntryId(const MapiBuffer<ENTRYID>& entryId, ULONG entryIdSize, const char* expected) {
    if (expected) {
        // A fatal check, because the comparison below reads through the pointer.
        ASSERT_TRUE(entryId);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entryId.get()), entryIdSize), expected);
    } else {
        EXPECT_FALSE(entryId);
        EXPECT_EQ(entryIdSize, 0u);
    }
}

struct SubfolderCase {
    const char* path;
    HRESULT expected;
    const char* entryId;  // when S_OK
};

TEST(HrSubfolderPathId, WalksDisplayNamesLevelByLevel) {
    // For "archive\2024\q1" the walk goes from id-archive to id-2024 to id-q1. Case is ignored, as
    // are leading, doubled and trailing separators, and the first of the two Archive siblings
    // wins. Note can be named as the last part, but going below it gives E_FAIL because it opens
    // as a message.
    const SubfolderCase cases[] = {
        {"Archive", S_OK, "id-archive"},
        {"archive\\2024\\q1", S_OK, "id-q1"},
        {"\\\\ARCHIVE\\\\2024\\", S_OK, "id-2024"},
        {"Archive\\2024\\Q2", STORE_NOT_FOUND, nullptr},
        {"Nowhere\\Q1", STORE_NOT_FOUND, nullptr},
        {"Note", S_OK, "id-note"},
        {"Note\\Inbox", E_FAIL, nullptr},
    };
    testsupport::LeakCheck leakCheck;
    {
        MapiObject<IMAPIFolder> top(projectsTree());
        for (const SubfolderCase& test : cases) {
            SCOPED_TRACE(test.path);
            // Starts at a value other than 0, so a failed lookup passes only if the helper resets
            // the size itself.
            ULONG entryIdSize = 7;
            MapiBuffer<ENTRYID> entryId;
            EXPECT_EQ(HrSubfolderPathId(top.get(), '\\', test.path, &entryIdSize, entryId.put()), test.expected);
            expectEntryId(entryId, entryIdSize, test.expected == S_OK ? test.entryId : nullptr);
        }
    }
    leakCheck.expectAllBack();
}

struct FolderPathCase {
    std::string path;
    const char* entryId;  // nullptr: the store's root folder, no entry identifier
};

TEST(HrFolderPathId, ATokenThatIsNoWellKnownRootNamesAFolderBelowTheStoresRoot) {
    // The two Inbox folders have different identifiers, which shows whether a path went through
    // the folder named like a token or straight down from the root.
    const FolderPathCase cases[] = {
        {"@PR_NO_SUCH_ROOT\\Inbox", "id-inbox-below-token"},
        {"@pr_no_such_root", "id-token"},
        {"\\@PR_NO_SUCH_ROOT\\", "id-token"},
        {"\\\\Inbox", "id-inbox"},
        {"", nullptr},
        {"\\\\", nullptr},
    };
    testsupport::LeakCheck leakCheck;
    {
        // The plain pointer gives access to the fake's own fields; the owner on the next line
        // releases the object.
        auto* fakeStore = new fakes::FakeStore;
        MapiObject<IMsgStore> store(fakeStore);
        // Must be filled before the first path is resolved, since the store copies this list
        // whenever its root folder is opened.
        fakeStore->rootFolderChildren = {
            {"Inbox", "id-inbox", MAPI_FOLDER, {}},
            {"@PR_NO_SUCH_ROOT", "id-token", MAPI_FOLDER, {{"Inbox", "id-inbox-below-token", MAPI_FOLDER, {}}}},
        };
        for (const FolderPathCase& test : cases) {
            SCOPED_TRACE("path " + test.path);
            ULONG entryIdSize = 7;
            MapiBuffer<ENTRYID> entryId;
            ASSERT_EQ(HrFolderPathId(store.get(), '\\', test.path.c_str(), &entryIdSize, entryId.put()), S_OK);
            expectEntryId(entryId, entryIdSize, test.entryId);
        }
    }
    leakCheck.expectAllBack();
}

TEST(HrChildFolderId, NullArgumentsAreInvalid) {
    // Each call below has one null argument and otherwise valid ones, so E_INVALIDARG can only
    // come from that one.
    MapiObject<IMAPIFolder> top(projectsTree());
    ULONG entryIdSize = 0;
    LPENTRYID entryId = nullptr;
    EXPECT_EQ(HrChildFolderId(nullptr, "Archive", &entryIdSize, &entryId), E_INVALIDARG);
    EXPECT_EQ(HrChildFolderId(top.get(), "Archive", nullptr, &entryId), E_INVALIDARG);
    EXPECT_EQ(HrChildFolderId(top.get(), "Archive", &entryIdSize, nullptr), E_INVALIDARG);
}

}  // namespace
