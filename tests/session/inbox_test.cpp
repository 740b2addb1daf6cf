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

class InboxTest : public BobsMailboxTest {
protected:
    // A plain-text message whose body is exactly these bytes.
    void deliverBody(const std::string& subject, const std::string& body) {
        auto file = workstation.root() / "body.eml";
        testsupport::writeFile(file, "From: Carol Sender <carol@example.com>\r\n"
                                     "To: Bob Builder <bob@example.com>\r\n"
                                     "Subject: " + subject + "\r\n"
                                     "MIME-Version: 1.0\r\n"
                                     "Content-Type: text/plain; charset=us-ascii\r\n"
                                     "\r\n" + body);
        testsupport::mapiemu(workstation.root(), {"deliver", "EXSRV", "bob", file.string()});
    }
};

std::string bodyOfLength(size_t length) {
    std::string body(length, ' ');
    for (size_t i = 0; i < length; ++i) body[i] = static_cast<char>('!' + (i * 7 + i / 94) % 94);
    return body;
}

TEST_F(InboxTest, BodiesComeWholeThroughTheStream) {
    struct Case {
        size_t length;
        const char* faults;  // what makes a short body take the stream
    };
    const Case cases[] = {{255, "HrGetOneProp 0x8007000E\n"}, {300, "HrGetOneProp 0x8007000E\n"}, {70000, ""}};
    for (const Case& c : cases) {
        deliverBody("Body of " + std::to_string(c.length), bodyOfLength(c.length));
        MapiSession session;
        readInbox(session);
        planFaults(c.faults);
        EXPECT_EQ(std::string(session.getBody(0)), bodyOfLength(c.length)) << c.length;
        planFaults("");
        session.deleteMessage(0);
    }
}

TEST_F(InboxTest, FailedReadKeepsTheEarlierSnapshotAndItsFolder) {
    deliver("plain.eml");
    MapiSession session;
    readInbox(session);
    deliver("recipients.eml");
    planFaults("HrQueryAllRows 0x8004010E 2\n");  // the first is the folder path's

    Failure failure = failureOf(session, [&] { session.read(); });
    EXPECT_EQ(failure.code, kReadFailed);
    EXPECT_EQ(failure.detail, "HrQueryAllRows");

    planFaults("");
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
    planFaults("HrQueryAllRows 0x80040403 2\n");
    session.read();
    EXPECT_EQ(session.getMessageCount(), 2);

    planFaults("HrQueryAllRows 0x80040403 2\nHrQueryAllRows 0x80040403 3\n");
    Failure failure = failureOf(session, [&] { session.read(); });
    EXPECT_EQ(failure.code, kReadFailed);
    EXPECT_EQ(failure.detail, "HrQueryAllRows");
    planFaults("");
    EXPECT_EQ(session.getMessageCount(), 2) << "the snapshot before stays";
}

}  // namespace
