// A relative path resolves against the emulated process's current directory,
// a Windows path on the workstation, never against the host's directory.
#include <string>

#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;

TEST(RelativePathsTest, AnAttachmentPathThatClimbsStaysOnTheWorkstation) {
    testsupport::FreshWorkstation workstation;
    testsupport::mapiemu(workstation.root(), {"mailbox", "add", "EX1", "alice", "Alice Archer"});
    testsupport::mapiemu(workstation.root(), {"mailbox", "add", "EX1", "bob", "Bob Baker"});
    testsupport::mapiemu(workstation.root(), {"profile", "add", "Alice", "--exchange", "EX1", "alice"});
    // What the path would reach from the host's directory of the sender.
    testsupport::writeFile(workstation.root() / "hostsecret.txt", "a file of the host");
    fs::path hostDirectory = workstation.root() / "a" / "b" / "c";
    fs::create_directories(hostDirectory);
    auto send = [&] {
        return testsupport::runProcess(
            {PELMORA_SEND_MAIL, "Alice", "Bob Baker", "Report", "Attached.", "..\\..\\..\\hostsecret.txt"},
            workstation.root(), "", hostDirectory);
    };
    fs::path inbox = workstation.root() / "exchange" / "EX1" / "bob" / "new";

    testsupport::ProcessResult refused = send();
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find(
                  "\nAttachment problem. OpenStreamOnFile (..\\..\\..\\hostsecret.txt)\n"),
              std::string::npos)
        << refused.out;
    EXPECT_TRUE(fs::is_empty(inbox));

    // From the process's current directory, C:\, the path names C:\hostsecret.txt.
    testsupport::writeFile(workstation.driveC("hostsecret.txt"), "a file of the workstation");
    testsupport::ProcessResult sent = send();
    EXPECT_EQ(sent.status, 0) << sent.out;
    ASSERT_EQ(std::distance(fs::directory_iterator(inbox), fs::directory_iterator()), 1);
    std::string delivered = testsupport::readFile(fs::directory_iterator(inbox)->path());
    EXPECT_EQ(delivered.find("a file of the host"), std::string::npos);
    EXPECT_NE(delivered.find("YSBmaWxlIG9mIHRoZSB3b3Jrc3RhdGlvbg=="), std::string::npos) << delivered;
}

}  // namespace
