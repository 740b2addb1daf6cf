// A mailbox whose mailbox.ini cannot be used: every way in names the file,
// and nothing writes over it.
#include <cctype>
#include <string>
#include <vector>

#include "tests/process/mapiemu_process.h"

namespace {

// One way to spoil the file. The problem text is the end of the message, which follows the path
// and a space wherever the file is named.
struct BrokenIni {
    const char* what;
    std::string contents;  // written as the file; empty with isDirectory
    bool isDirectory;
    const char* problem;
};

// The garbage is given its length of 10 because its last three bytes are zeros, which would
// otherwise cut it short. Its literal is split after \\x7f since the E that follows would be read
// as another hex digit.
const BrokenIni kBrokenInis[] = {
    {"garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), false, "has no [Mailbox] section"},
    {"empty", "", false, "is empty"},
    {"without its section", "DisplayName=Bob Baker\nSmtpAddress=bob@EX1\n", false, "has no [Mailbox] section"},
    {"without a display name", "[Mailbox]\nSmtpAddress=bob@EX1\n", false, "has no DisplayName in its [Mailbox] section"},
    {"a directory", "", true, "is a directory"},
};

using BrokenMailboxTest = mapiemutest::MapiemuProcessFixture<::testing::TestWithParam<BrokenIni>>;

TEST_P(BrokenMailboxTest, EveryWayInNamesTheFileAndLeavesIt) {
    const BrokenIni& broken = GetParam();
    // Mailboxes and profiles are made while the file is still good: once it is broken, adding a
    // profile for bob is refused, as the Bob2 step shows.
    ASSERT_EQ(mapiemu({"mailbox", "add", "EX1", "alice", "Alice Archer"}).status, 0);
    ASSERT_EQ(mapiemu({"mailbox", "add", "EX1", "bob", "Bob Baker"}).status, 0);
    ASSERT_EQ(mapiemu({"profile", "add", "Alice", "--exchange", "EX1", "alice"}).status, 0);
    ASSERT_EQ(mapiemu({"profile", "add", "Bob", "--exchange", "EX1", "bob"}).status, 0);
    std::filesystem::path ini = workstation_.root() / "exchange" / "EX1" / "bob" / "mailbox.ini";
    // The file has to go first, since a directory cannot be made under a name that a file holds.
    std::filesystem::remove(ini);
    if (broken.isDirectory)
        std::filesystem::create_directory(ini);
    else
        testsupport::writeFile(ini, broken.contents);
    const std::string named = ini.string() + " " + broken.problem;

    // One broken mailbox does not hide the others: alice is still listed on standard output, while
    // bob goes to standard error and turns the status to 2.
    testsupport::ProcessResult listed = mapiemu({"mailbox", "list", "EX1"});
    EXPECT_EQ(listed.status, 2);
    EXPECT_EQ(listed.out, "alice\tAlice Archer\talice@EX1\n");
    EXPECT_EQ(listed.err, "mapiemu mailbox: bob is broken: " + named + "\n");

    const std::string brokenLine = "the mailbox bob on EX1 is broken: " + named + "\n";
    EXPECT_EQ(mapiemu({"list", "EX1", "bob"}).err, "mapiemu list: " + brokenLine);
    // A broken mailbox still holds its alias, so adding it again is refused and does not replace
    // the file.
    EXPECT_EQ(mapiemu({"mailbox", "add", "EX1", "bob", "Bob Again"}).err,
              "mapiemu mailbox: mailbox bob already exists on EX1 but is broken: " + named + "\n");
    testsupport::ProcessResult profile = mapiemu({"profile", "add", "Bob2", "--exchange", "EX1", "bob"});
    EXPECT_EQ(profile.status, 1);
    EXPECT_EQ(profile.err, "mapiemu profile: " + brokenLine);

    // Here bob is only the recipient. Alice logs on, and the send stops at resolving the name,
    // with the reason for the missing entry added to the output.
    testsupport::ProcessResult sent =
        testsupport::runProcess({PELMORA_SEND_MAIL, "Alice", "Bob Baker", "Hello", "Hi Bob"}, workstation_.root());
    EXPECT_EQ(sent.status, 1);
    EXPECT_EQ(sent.out, "sending\nUnable to send email. ResolveName MAPI_E_NOT_FOUND(8004010F)\n"
                        "ResolveName: nothing in the directory matches \"Bob Baker\". The mailbox bob cannot be read: " +
                            named + ".\n");

    testsupport::ProcessResult logon =
        testsupport::runProcess({PELMORA_SEND_MAIL, "Bob", "Alice", "Hello", "Hi"}, workstation_.root());
    EXPECT_EQ(logon.status, 1);
    // Only the first line of the output is compared; the file and its problem are expected on
    // standard error.
    EXPECT_EQ(logon.out.substr(0, logon.out.find('\n')),
              "Unable to logon. MAPILogonEx MAPI_E_LOGON_FAILED(80040111)");
    EXPECT_EQ(logon.err, "Microsoft Exchange Server: the mailbox bob on EX1 cannot be opened: " + named + "\n");

    // Checked after all the commands, so a write by one of them, such as the second mailbox add,
    // would show here.
    if (broken.isDirectory)
        EXPECT_TRUE(std::filesystem::is_directory(ini));
    else
        EXPECT_EQ(testsupport::readFile(ini), broken.contents);
}

INSTANTIATE_TEST_SUITE_P(Inis, BrokenMailboxTest, ::testing::ValuesIn(kBrokenInis),
                         [](const ::testing::TestParamInfo<BrokenIni>& info) {
                             // Test names may not hold spaces, so only letters and digits are
                             // kept: \"a directory\" becomes \"adirectory\". Two descriptions that
                             // differ only in other characters would clash.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
