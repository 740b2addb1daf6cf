/*
 * Runs the two store lookups, HrMAPIFindDefaultMsgStore and HrOpenExchangePrivateStore, against a
 * fake session whose store table is built from rows made by storeRow. The first picks a row by its
 * default flag and hands back a copy of the entry ID, the second picks by provider and opens the
 * store. The tests fix the result code for each way of failing and that the outputs are then
 * cleared. Results and buffers sit in owners local to a test, and the fixture watches for leaks
 * around them.
 */
#include "mapihelpers/store_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/mapi_owners.h"
#include "tests/support/leak_check.h"
#include "tests/mapihelpers/fake_session.h"

namespace {

using mapiemu::Property;
using mapiemu::PropertyBag;

const MAPIUID exchangePrivate = {
    {0x54, 0x94, 0xA1, 0xC0, 0x29, 0x7F, 0x10, 0x1B, 0xA5, 0x87, 0x08, 0x00, 0x2B, 0x2A, 0x25, 0x17}};
const MAPIUID personalFolders = {
    {0x4E, 0x49, 0x54, 0x41, 0xF9, 0xBF, 0xB8, 0x01, 0xAA, 0x00, 0x37, 0x00, 0xD3, 0x01, 0x00, 0x00}};

// The length is passed because the bytes may hold zeros: exchangePrivate has one at index 11,
// where a constructor looking for a terminator would stop.
std::string bytesOf(const MAPIUID& uid) { return std::string(reinterpret_cast<const char*>(uid.ab), sizeof uid.ab); }

// A store table row; isDefault absent leaves PR_DEFAULT_STORE out of the row.
PropertyBag storeRow(const std::string& entryId, std::optional<bool> isDefault, const MAPIUID& provider) {
    PropertyBag row;
    row.set(Property::binary(PR_ENTRYID, entryId));
    row.set(Property::text(PR_DISPLAY_NAME, "store " + entryId));
    if (isDefault) row.set(Property::boolean(PR_DEFAULT_STORE, *isDefault));
    row.set(Property::binary(PR_MDB_PROVIDER, bytesOf(provider)));
    return row;
}

class StoreHelpersTest : public ::testing::Test {
protected:
    // A fixture member outlives the locals of the test body, so the sessions, stores and buffers
    // owned there are released before this is destroyed.
    testsupport::LeakCheckAtEnd leakCheck;
};

struct DefaultStoreCase {
    const char* name;
    std::vector<PropertyBag> rows;
    HRESULT expected;
    std::string entryId;  // expected bytes when S_OK
};

TEST_F(StoreHelpersTest, FindDefaultMsgStoreAnswersForEachShapeOfStoreTable) {
    // An empty table and a table without a default give different codes, STORE_NOT_FOUND and
    // E_FAIL. The archive row has no PR_DEFAULT_STORE at all, which must count the same as false.
    const DefaultStoreCase cases[] = {
        {"empty store table", {}, STORE_NOT_FOUND, ""},
        {"no store marked default",
         {storeRow("public", false, personalFolders), storeRow("archive", std::nullopt, personalFolders)},
         E_FAIL,
         ""},
        {"one default among others",
         {storeRow("public", false, personalFolders), storeRow("mailbox", true, exchangePrivate)},
         S_OK,
         "mailbox"},
        {"two defaults: the first in table order",
         {storeRow("first", true, exchangePrivate), storeRow("second", true, personalFolders)},
         S_OK,
         "first"},
    };
    for (const DefaultStoreCase& test : cases) {
        SCOPED_TRACE(test.name);
        MapiObject<IMAPISession> session(new fakes::FakeSession(test.rows));
        // Starts as junk so that the zero expected after a failure can only have been written by
        // the call.
        ULONG entryIdSize = 12345;
        MapiBuffer<ENTRYID> entryId;
        EXPECT_EQ(HrMAPIFindDefaultMsgStore(session.get(), &entryIdSize, entryId.put()), test.expected);
        if (test.expected == S_OK) {
            ASSERT_TRUE(entryId);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(entryId.get()), entryIdSize), test.entryId);
            // The fixture's check spans the whole loop, yet the count is 1 for each found store,
            // because the owner of the previous case's buffer freed it at the end of its round.
            EXPECT_EQ(leakCheck.newBuffers(), 1);
        } else {
            EXPECT_EQ(entryIdSize, 0u);
            EXPECT_FALSE(entryId);
        }
    }
}

TEST_F(StoreHelpersTest, FindDefaultMsgStoreTurnsAFailingStoreTableIntoEFail) {
    auto* fake = new fakes::FakeSession({storeRow("mailbox", true, exchangePrivate)});
    // The session owner holds the fake; the raw pointer stays beside it to set results and look at
    // what was recorded, and is good only while the owner lives.
    MapiObject<IMAPISession> session(fake);
    fake->storesTableResult = MAPI_E_NOT_ENOUGH_RESOURCES;
    ULONG entryIdSize = 1;
    MapiBuffer<ENTRYID> entryId;
    EXPECT_EQ(HrMAPIFindDefaultMsgStore(session.get(), &entryIdSize, entryId.put()), E_FAIL);
    EXPECT_EQ(entryIdSize, 0u);
    EXPECT_FALSE(entryId);
}

TEST_F(StoreHelpersTest, OpenExchangePrivateStoreOpensTheFirstStoreOfThatProvider) {
    auto* fake = new fakes::FakeSession({storeRow("pst", true, personalFolders), storeRow("mailbox", false, exchangePrivate),
                                         storeRow("second mailbox", false, exchangePrivate)});
    MapiObject<IMAPISession> session(fake);
    MapiObject<IMsgStore> store;
    EXPECT_EQ(HrOpenExchangePrivateStore(session.get(), &exchangePrivate, store.put()), S_OK);
    EXPECT_TRUE(store);
    // The default store is the pst row, so this shows that the provider decides and not the
    // default flag, and that the earlier of two matching rows wins.
    EXPECT_EQ(fake->openedEntryId, "mailbox");
    EXPECT_EQ(fake->openFlags, MAPI_BEST_ACCESS);
}

TEST_F(StoreHelpersTest, OpenExchangePrivateStoreWithoutSuchStoreIsStoreNotFound) {
    auto* fake = new fakes::FakeSession({storeRow("pst", true, personalFolders)});
    MapiObject<IMAPISession> session(fake);
    MapiObject<IMsgStore> store;
    EXPECT_EQ(HrOpenExchangePrivateStore(session.get(), &exchangePrivate, store.put()), STORE_NOT_FOUND);
    EXPECT_FALSE(store);
    // With no matching row the session is never asked to open anything.
    EXPECT_TRUE(fake->openedEntryId.empty());
}

TEST_F(StoreHelpersTest, OpenExchangePrivateStoreThatDoesNotOpenIsEFail) {
    auto* fake = new fakes::FakeSession({storeRow("mailbox", true, exchangePrivate)});
    MapiObject<IMAPISession> session(fake);
    fake->openResult = MAPI_E_LOGON_FAILED;
    MapiObject<IMsgStore> store;
    EXPECT_EQ(HrOpenExchangePrivateStore(session.get(), &exchangePrivate, store.put()), E_FAIL);
    EXPECT_FALSE(store);
    // The entry ID was recorded, so the lookup worked and E_FAIL stands for the failed open, whose
    // own MAPI_E_LOGON_FAILED is not passed on.
    EXPECT_EQ(fake->openedEntryId, "mailbox");
}

}  // namespace
