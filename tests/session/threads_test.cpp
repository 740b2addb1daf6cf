// One session driven from sixteen threads, one call at a time, as the JVM
// drives it through Mapi's synchronized natives: natively, so that the
// sanitizers see every object and buffer change hands between threads.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "session/mapi_session.h"
#include "tests/session/bobs_mailbox.h"

namespace {

using sessiontest::BobsMailboxTest;

constexpr int kThreads = 16;
constexpr int kCallsPerThread = 1000;
// Calls 24, 49 and so on up to 999 send, which makes 40 messages per thread and 640 in all.
constexpr int kSendEvery = 25;

class ThreadsTest : public BobsMailboxTest {
protected:
    void SetUp() override {
        BobsMailboxTest::SetUp();
        testsupport::mapiemu(workstation.root(),
                             {"mailbox", "add", "EXSRV", "alice", "Alice Archer", "alice@example.com"});
        testsupport::mapiemu(workstation.root(), {"profile", "add", "Alice", "--exchange", "EXSRV", "alice"});
        deliver("plain.eml");
        deliver("two-attachments.eml");
        deliver("recipients.eml");
    }
};

TEST_F(ThreadsTest, SixteenThreadsTakingTurnsLoseAndTearNothing) {
    // What the threads send goes to Alice, so Bob's Inbox stays at these three messages however
    // often it is read again.
    const std::set<std::string> inboxSubjects = {"Quarterly figures", "Two files", "Who gets this"};
    MapiSession session;
    readInbox(session);
    ASSERT_EQ(session.getMessageCount(), 3);

    // Stands in for the monitor of Mapi.class.
    std::mutex sessionLock;
    std::set<std::string> sentSubjects;
    std::vector<std::string> faults;
    auto work = [&](int thread) {
        for (int call = 0; call < kCallsPerThread; ++call) {
            // Declared outside the try block, so the turn also covers the catch below: the detail
            // is read before another thread can overwrite it. The same lock guards sentSubjects
            // and faults.
            std::lock_guard<std::mutex> turn(sessionLock);
            try {
                // Stays within 0 to 2, the valid indexes for three messages, and shifts by one
                // from thread to thread.
                int index = (thread + call) % 3;
                // Tested before the other branches, so a sending call does nothing else: call 24
                // would otherwise be a read, since 24 % 3 is 0.
                if (call % kSendEvery == kSendEvery - 1) {
                    std::string subject = "Sent by " + std::to_string(thread) + " as " + std::to_string(call);
                    session.addTo("Alice Archer");
                    session.setSubject(subject.c_str());
                    session.setBody(("Body of " + subject).c_str());
                    session.send();
                    sentSubjects.insert(subject);
                } else if (call % 3 == 0) {
                    session.read();
                } else if (call % 3 == 1) {
                    // The pointer is compared within the same turn, because a read() by another
                    // thread may replace the snapshot behind it.
                    const char* subject = session.getSubject(index);
                    if (!subject || (!inboxSubjects.count(subject) && !sentSubjects.count(subject)))
                        faults.push_back(std::string("torn subject ") + (subject ? subject : "(null)"));
                } else {
                    // The text itself is not compared; a thrown code ends up in faults, and the
                    // sanitizers watch the buffer.
                    session.getBody(index);
                }
            } catch (int code) {
                faults.push_back("code " + std::to_string(code) + " " + session.detailText());
            }
        }
    };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) threads.emplace_back(work, thread);
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(faults, std::vector<std::string>{});
    // Thread and call number make each subject unique, so the set loses none of the 16 * 1000 / 25
    // = 640 sends.
    ASSERT_EQ(sentSubjects.size(), static_cast<size_t>(kThreads * kCallsPerThread / kSendEvery));

    MapiSession alices;
    alices.initialize();
    alices.logon("Alice");
    alices.read();
    std::map<std::string, int> arrived;
    // Counting shows more than a set would: a message delivered twice gives 2 where 1 is expected,
    // and a lost one has no entry.
    for (int i = 0; i < alices.getMessageCount(); ++i) ++arrived[alices.getSubject(i)];
    std::map<std::string, int> expected;
    for (const std::string& subject : sentSubjects) expected[subject] = 1;
    EXPECT_EQ(arrived, expected) << "every message sent arrives once";
}

}  // namespace
