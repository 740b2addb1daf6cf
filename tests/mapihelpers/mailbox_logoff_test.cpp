/*
 * Runs HrMailboxLogoff against a fake store. An empty slot counts as success, a logoff that works
 * empties the slot and gives up its reference, and one that fails leaves store and reference with
 * the caller.
 */
#include "mapihelpers/mailbox_logoff.h"

#include <gtest/gtest.h>

#include "tests/support/leak_check.h"
#include "tests/mapihelpers/fake_session.h"

namespace {

TEST(HrMailboxLogoff, NothingToLogOffIsSuccess) {
    LPMDB empty = nullptr;
    EXPECT_EQ(HrMailboxLogoff(nullptr), S_OK);
    EXPECT_EQ(HrMailboxLogoff(&empty), S_OK);
    EXPECT_EQ(empty, nullptr);
}

TEST(HrMailboxLogoff, LogsOffWithoutWaitingAndReleasesTheStore) {
    testsupport::LeakCheck leakCheck;
    auto* store = new fakes::FakeStore;
    store->AddRef();  // a reference of the test's own, to look at the store afterwards
    LPMDB slot = store;
    EXPECT_EQ(HrMailboxLogoff(&slot), S_OK);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(store->logoffFlags, LOGOFF_NO_WAIT);
    // Zero shows that the logoff dropped the slot's reference; had it been kept, this call would
    // return 1.
    EXPECT_EQ(store->Release(), 0u);
    EXPECT_EQ(leakCheck.newObjects(), 0);
}

TEST(HrMailboxLogoff, AFailedLogoffKeepsTheStoreInTheSlot) {
    auto* store = new fakes::FakeStore;
    store->logoffResult = MAPI_E_BUSY;
    LPMDB slot = store;
    EXPECT_EQ(HrMailboxLogoff(&slot), MAPI_E_BUSY);
    EXPECT_EQ(slot, store);
    // The failed logoff released nothing, so this reference is still the test's to drop.
    slot->Release();
}

}  // namespace
