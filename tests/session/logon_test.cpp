// Every step of the logon that can fail, natively, each with its code and its
// label: what the Java caller reads after "Unable to logon." or "Can't create
// message.".
#include <gtest/gtest.h>

#include <string>

#include "session/mapi_session.h"
#include "tests/session/bobs_mailbox.h"
#include "tests/support/leak_check.h"

namespace {

using sessiontest::BobsMailboxTest;
using sessiontest::Failure;
using sessiontest::failureOf;

using LogonTest = BobsMailboxTest;

struct LogonFailureCase {
    const char* plan;
    int code;
    const char* detail;
};

TEST_F(LogonTest, EachFailingStepNamesItselfAndLeavesTheSessionLoggedOff) {
    // HrQueryAllRows: the profile list's is the first, the private store's
    // lookup the second, the status table's the third. The first GetProps on
    // a store is HrGetOneProp's.
    const LogonFailureCase cases[] = {
        {"MAPILogonEx 80040111", kLogonFailed, "MAPILogonEx MAPI_E_LOGON_FAILED(80040111)"},
        {"IMAPISession::GetMsgStoresTable 8004010E 1", kLogonFailed,
         "HrMAPIFindDefaultMsgStore MAPI_E_CALL_FAILED(80004005)"},
        {"IMAPISession::OpenMsgStore 80040115 1", kLogonFailed, "OpenMsgStore MAPI_E_NETWORK_ERROR(80040115)"},
        {"IMAPISession::OpenMsgStore 80040115 2", kCreateMessageFailed,
         "HrOpenExchangePrivateStore MAPI_E_CALL_FAILED(80004005)"},
        {"HrQueryAllRows 8004010E 2", kCreateMessageFailed, "HrOpenExchangePrivateStore MAPI_E_CALL_FAILED(80004005)"},
        {"HrGetOneProp 8004010F", kCreateMessageFailed, "HrGetOneProp MAPI_E_NOT_FOUND(8004010F)"},
        {"IMsgStore::GetProps 8007000E 2", kCreateMessageFailed, "GetProps MAPI_E_NOT_ENOUGH_MEMORY(8007000E)"},
        {"IMAPISession::GetStatusTable 80040102", kCreateMessageFailed, "GetStatusTable MAPI_E_NO_SUPPORT(80040102)"},
        {"HrQueryAllRows 80040403 3", kCreateMessageFailed, "HrQueryAllRows MAPI_E_TABLE_TOO_BIG(80040403)"},
        {"IMsgStore::OpenEntry 80070005", kCreateMessageFailed, "OpenEntry MAPI_E_NO_ACCESS(80070005)"},
    };
    for (const LogonFailureCase& test : cases) {
        SCOPED_TRACE(test.plan);
        testsupport::LeakCheck leakCheck;
        workstation.planFaults(std::string(test.plan) + "\n");
        {
            MapiSession session;
            session.initialize();
            Failure failure = failureOf(session, [&] { session.logon("bob"); });
            EXPECT_EQ(failure.code, test.code);
            EXPECT_EQ(failure.detail, test.detail);
            EXPECT_FALSE(session.isLoggedOn());
        }
        leakCheck.expectAllBack();
    }
}

TEST_F(LogonTest, UnlistedOrUnstartedIsRefusedBeforeAnyMapiLogon) {
    long logons = MapiEmuCallCount("MAPILogonEx");
    MapiSession session;
    Failure notStarted = failureOf(session, [&] { session.logon("Bob"); });
    EXPECT_EQ(notStarted.code, kInitializeFailed);
    EXPECT_EQ(notStarted.detail, "logon");

    session.initialize();
    for (const char* name : {"Bobby", "", "Bo"}) {
        Failure unlisted = failureOf(session, [&] { session.logon(name); });
        EXPECT_EQ(unlisted.code, kProfileNotExisting) << name;
        EXPECT_EQ(unlisted.detail, name);
    }
    EXPECT_EQ(MapiEmuCallCount("MAPILogonEx"), logons);

    session.logon("BOB");
    EXPECT_TRUE(session.isLoggedOn());
}

// The snapshot, Inbox and open message of the mailbox read before go with a
// logon, so an old index deletes nothing; the next read answers again.
TEST_F(LogonTest, ALogonDropsThePreviousMailboxsSnapshot) {
    deliver("two-attachments.eml");
    MapiSession session;
    readInbox(session);
    session.getAttachmentFileName(0);  // leaves the message open

    session.logon("Bob");
    for (auto operation : {+[](MapiSession& s) { s.deleteMessage(0); }, +[](MapiSession& s) { s.getSubject(0); },
                           +[](MapiSession& s) { s.getAttachmentInfo(0); }}) {
        EXPECT_EQ(failureOf(session, [&] { operation(session); }).code, kNoEmailRead);
    }
    EXPECT_EQ(session.getMessageCount(), 0);

    session.read();
    ASSERT_EQ(session.getMessageCount(), 1) << "nothing was deleted";
    EXPECT_STREQ(session.getSubject(0), "Two files");
}

}  // namespace
