// Composing and sending, natively, so that the sanitizers see the address
// list, the token array of the attachment paths and the streams; what arrives
// is read back through a second session of the recipient.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/mapi_session.h"
#include "tests/session/bobs_mailbox.h"
#include "tests/support/leak_check.h"

namespace {

using sessiontest::BobsMailboxTest;
using sessiontest::Failure;
using sessiontest::failureOf;

class SendTest : public BobsMailboxTest {
protected:
    void SetUp() override {
        // This override replaces the base one, so Bob's mailbox and profile exist only because it
        // is called here.
        BobsMailboxTest::SetUp();
        testsupport::mapiemu(workstation.root(),
                             {"mailbox", "add", "EXSRV", "alice", "Alice Archer", "alice@example.com"});
        testsupport::mapiemu(workstation.root(), {"profile", "add", "Alice", "--exchange", "EXSRV", "alice"});
        // Alan needs no profile: he is there so that "Al" matches two names and cannot be
        // resolved, while "Alice Archer" still matches one.
        testsupport::mapiemu(workstation.root(), {"mailbox", "add", "EXSRV", "alan", "Alan Ames", "alan@example.com"});
        testsupport::writeFile(workstation.driveC("out/a.txt"), "Hello a\n");
        // The length is given because the data starts with a zero byte, at which a plain literal
        // would end. The 4 bytes are the size expected after delivery.
        testsupport::writeFile(workstation.driveC("out/b.bin"), std::string("\0\1\2\xff", 4));
    }

    static void logOnAsBob(MapiSession& session) {
        session.initialize();
        session.logon("Bob");
    }
};

TEST_F(SendTest, SendsEveryPieceOfEachPathAndEmptiesTheLists) {
    {
        MapiSession session;
        logOnAsBob(session);
        session.addTo("Alice Archer");
        session.addBcc("bob");
        session.setSubject("Caf\xE9 report");
        session.setBody("Two files.\r\n");
        // One path holding two: the list is split at every ";".
        session.addAttachment("C:\\out\\a.txt;C:\\out\\b.bin");
        // An empty path adds nothing: the message arrives with the two files named above.
        session.addAttachment("");
        EXPECT_EQ(session.getRecipientCount(), 2);
        // send() prints a line for each file it attaches; capturing it lets the test check the
        // split paths and their order.
        testing::internal::CaptureStdout();
        session.send();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "file: a.txt C:\\out\\a.txt\nfile: b.bin C:\\out\\b.bin\n");
        // A successful send clears the recipients, so the next message does not go to them again.
        EXPECT_EQ(session.getRecipientCount(), 0);
    }
    MapiSession alices;
    alices.initialize();
    alices.logon("Alice");
    alices.read();
    ASSERT_EQ(alices.getMessageCount(), 1);
    EXPECT_STREQ(alices.getSubject(0), "Caf\xE9 report");
    EXPECT_STREQ(alices.getBody(0), "Two files.\r\n");
    std::vector<AttachmentInfo> infos = alices.getAttachmentInfo(0);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].fileName, "a.txt");
    EXPECT_EQ(infos[0].size, 8);
    EXPECT_EQ(infos[1].fileName, "b.bin");
    EXPECT_EQ(infos[1].size, 4);
}

struct SendFailureCase {
    const char* name;
    const char* plan;        // "" for none
    const char* recipient;
    const char* attachment;  // nullptr for none
    int code;
    const char* detail;
};

TEST_F(SendTest, AFailedSendKeepsTheRecipientsAndNamesItsStep) {
    // Trouble with a file or an attachment gives kAttachmentProblem, while resolving and
    // submitting give kSendFailed. The missing file is named by its path, the other failures by a
    // MAPI code.
    const SendFailureCase cases[] = {
        {"missing file", "", "Alice Archer", "C:\\out\\missing.txt", kAttachmentProblem,
         "OpenStreamOnFile (C:\\out\\missing.txt)"},
        {"attachment step", "IAttach::SaveChanges 80040116", "Alice Archer", "C:\\out\\a.txt", kAttachmentProblem,
         "SaveChanges MAPI_E_DISK_ERROR(80040116)"},
        {"unresolvable", "", "Nobody Known", nullptr, kSendFailed, "ResolveName MAPI_E_NOT_FOUND(8004010F)"},
        {"ambiguous", "", "Al", nullptr, kSendFailed, "ResolveName MAPI_E_AMBIGUOUS_RECIP(80040700)"},
        {"submit", "IMessage::SubmitMessage 80040115", "Alice Archer", nullptr, kSendFailed,
         "SubmitMessage MAPI_E_NETWORK_ERROR(80040115)"},
    };
    for (const SendFailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        testsupport::LeakCheck leakCheck;
        // Drops the plan of the round before, which could otherwise still be in force during this
        // round's logon.
        workstation.planFaults("");
        {
            MapiSession session;
            logOnAsBob(session);
            // Planned only once Bob is logged on, so the fault meets the send and not the steps
            // leading to it.
            workstation.planFaults(std::string(test.plan) + "\n");
            session.addTo(test.recipient);
            if (test.attachment) session.addAttachment(test.attachment);
            testing::internal::CaptureStdout();
            Failure failure = failureOf(session, [&] { session.send(); });
            // The capture must be ended although its text is not used: googletest allows one at a
            // time, and the next round starts another.
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(failure.code, test.code);
            EXPECT_EQ(failure.detail, test.detail);
            // Unlike a successful send, a failed one leaves the recipient in the list.
            EXPECT_EQ(session.getRecipientCount(), 1);
        }
        leakCheck.expectAllBack();
    }
}

TEST_F(SendTest, SendNeedsAStartedAndLoggedOnSession) {
    MapiSession session;
    // Both the start and the logon are missing here, and the start is what gets reported.
    Failure notStarted = failureOf(session, [&] { session.send(); });
    EXPECT_EQ(notStarted.code, kInitializeFailed);
    EXPECT_EQ(notStarted.detail, "send");

    session.initialize();
    // Recipients can be collected before the logon; the refused send below keeps them.
    session.addTo("Alice Archer");
    Failure notLoggedOn = failureOf(session, [&] { session.send(); });
    EXPECT_EQ(notLoggedOn.code, kNotLoggedOn);
    EXPECT_EQ(notLoggedOn.detail, "send");
    EXPECT_EQ(session.getRecipientCount(), 1);
}

}  // namespace
