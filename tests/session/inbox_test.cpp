// The Inbox snapshot and the message accessors, natively, so that the
// sanitizers see the rows, the body stream and the folder a failed read keeps.
#include <gtest/gtest.h>

#include <string>

#include "session/mapi_session.h"
#include "tests/session/bobs_mailbox.h"

namespace {

using sessiontest::BobsMailboxTest;
using sessiontest::failureOf;
using sessiontest::Failure;

using InboxTest = BobsMailboxTest;

TEST_F(InboxTest, FailedReadKeepsTheEarlierSnapshotAndItsFolder) {
    deliver("plain.eml");
    MapiSession session;
    readInbox(session);
    deliver("recipients.eml");
    workstation.planFaults("HrQueryAllRows 0x8004010E 2\n");  // the first is the folder path's

    Failure failure = failureOf(session, [&] { session.read(); });
    EXPECT_EQ(failure.code, kReadFailed);
    EXPECT_EQ(failure.detail, "HrQueryAllRows");

    workstation.planFaults("");
    EXPECT_EQ(session.getMessageCount(), 1);
    EXPECT_STREQ(session.getSubject(0), "Quarterly figures");
    EXPECT_STREQ(session.getBody(0), "The figures are attached in spirit.\n");
    session.deleteMessage(0);
    session.read();
    EXPECT_EQ(session.getMessageCount(), 1);
    EXPECT_STREQ(session.getSubject(0), "Who gets this");
}

// A store's table can take in new mail between the count and the rows; the
// read counts once more and reads again, but only once.
TEST_F(InboxTest, ReadCountsAgainOnceWhenTheTableGrewPastItsCount) {
    deliver("plain.eml");
    deliver("recipients.eml");
    MapiSession session;
    readInbox(session);
    // The first HrQueryAllRows of a read is the folder path's.
    workstation.planFaults("HrQueryAllRows 0x80040403 2\n");
    session.read();
    EXPECT_EQ(session.getMessageCount(), 2);

    workstation.planFaults("HrQueryAllRows 0x80040403 2\nHrQueryAllRows 0x80040403 3\n");
    Failure failure = failureOf(session, [&] { session.read(); });
    EXPECT_EQ(failure.code, kReadFailed);
    EXPECT_EQ(failure.detail, "HrQueryAllRows");
    workstation.planFaults("");
    EXPECT_EQ(session.getMessageCount(), 2) << "the snapshot before stays";
}

}  // namespace
