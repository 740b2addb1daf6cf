// Three processes marking the same Inbox read at once: a message another one
// marked meanwhile is no deleted message.
#include <string>
#include <thread>
#include <vector>

#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;

// The threads only start the processes and wait for them; the race under test is between the three
// processes working on the same mailbox files.
TEST(MarkReadTest, ThreeProcessesMarkingTheSameMessagesNeverSeeADeletion) {
    testsupport::FreshWorkstation workstation;
    testsupport::mapiemu(workstation.root(), {"mailbox", "add", "EX1", "bob", "Bob Baker"});
    testsupport::mapiemu(workstation.root(), {"profile", "add", "Bob", "--exchange", "EX1", "bob"});
    const int kMessages = 300;
    fs::path inbox = workstation.root() / "exchange" / "EX1" / "bob";
    // Puts the messages straight into the Maildir folder for unread mail. The running number keeps
    // the file names distinct, so all 300 are there before the first process starts.
    for (int i = 0; i < kMessages; ++i)
        testsupport::writeFile(inbox / "new" / ("1700000000.M" + std::to_string(i) + "P1Q1.seeded"),
                               "From: alice@EX1\nSubject: Message " + std::to_string(i) + "\n\nHello\n");

    // Sized before any thread starts, because each thread keeps a reference to its own element and
    // growing the vector would move them. Separate elements need no lock, and the joins come
    // before the first read.
    std::vector<testsupport::ProcessResult> results(3);
    std::vector<std::thread> markers;
    for (testsupport::ProcessResult& result : results)
        markers.emplace_back(
            [&result, &workstation] { result = testsupport::runProcess({PELMORA_MARK_READ, "Bob"}, workstation.root()); });
    for (std::thread& marker : markers) marker.join();

    for (const testsupport::ProcessResult& result : results) {
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        // Each process has to count all 300, including those another one marked first.
        EXPECT_EQ(result.out, "marked 300, failed 0\n");
    }
    // A read message lies in cur with the Maildir suffix :2,S. Exactly 300 of them, with new
    // empty, shows that none was lost or doubled.
    size_t read = 0;
    for (const auto& entry : fs::directory_iterator(inbox / "cur"))
        if (entry.path().filename().string().find(":2,S") != std::string::npos) ++read;
    EXPECT_EQ(read, static_cast<size_t>(kMessages));
    EXPECT_TRUE(fs::is_empty(inbox / "new"));
}

}  // namespace
