// mapiemu profile and mapiemu fault, run as the administrator runs them.
#include <string>
#include <vector>

#include "tests/process/mapiemu_process.h"

namespace {

using MapiemuProfileTest = mapiemutest::MapiemuProcessTest;

TEST_F(MapiemuProfileTest, AddListAndRemoveOnAFreshWorkstation) {
    // The mailboxes come first because a profile is refused when its server or mailbox does not
    // exist.
    ASSERT_EQ(mapiemu({"mailbox", "add", "EXCH01", "jdoe", "John Doe"}).status, 0);
    ASSERT_EQ(mapiemu({"mailbox", "add", "EXCH02", "jane", "Jane Doe"}).status, 0);
    testsupport::ProcessResult added = mapiemu({"profile", "add", "Work", "--exchange", "EXCH01", "jdoe"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "Made the profile \"Work\" for the mailbox jdoe on EXCH01.\n");
    ASSERT_EQ(mapiemu({"profile", "add", "Home", "--exchange", "EXCH02", "jane"}).status, 0);

    testsupport::ProcessResult listed = mapiemu({"profile", "list"});
    EXPECT_EQ(listed.status, 0);
    // Work is the default because it was made first; the second profile does not take that over.
    // Home is listed ahead of it although it was made later.
    EXPECT_EQ(listed.out,
              "Home\n"
              "  MSEMS (Microsoft Exchange Server), Mailbox jane, Microsoft Exchange server EXCH02\n"
              "Work (default)\n"
              "  MSEMS (Microsoft Exchange Server), Mailbox jdoe, Microsoft Exchange server EXCH01\n");
    // Kept where Windows keeps profiles, as the registry export shows them.
    std::string hive = testsupport::readFile(workstation_.root() / "registry" / "HKEY_CURRENT_USER.reg");
    // Each search takes the name and value together as they stand in the export, so it does not
    // depend on which key holds them or in what order.
    EXPECT_NE(hive.find("\"DefaultProfile\"=\"Work\""), std::string::npos);
    EXPECT_NE(hive.find("\"001e3d09\"=\"MSEMS\""), std::string::npos);
    EXPECT_NE(hive.find("\"001e6607\"=\"jdoe\""), std::string::npos);
    EXPECT_NE(hive.find("\"001e6608\"=\"EXCH01\""), std::string::npos);

    // The profile is found whatever the case of the name given, and the reply shows the name as it
    // was stored. The same goes for the removal of \"work\" below.
    testsupport::ProcessResult madeDefault = mapiemu({"profile", "default", "home"});
    EXPECT_EQ(madeDefault.status, 0) << madeDefault.err;
    EXPECT_EQ(madeDefault.out, "The profile \"Home\" is the default.\n");
    EXPECT_NE(mapiemu({"profile", "list"}).out.find("Home (default)\n"), std::string::npos);

    // The default moved to Home just before, so removing Work must leave that mark where it is.
    testsupport::ProcessResult removed = mapiemu({"profile", "remove", "work"});
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(removed.out, "Removed the profile \"Work\".\n");
    EXPECT_EQ(mapiemu({"profile", "list"}).out,
              "Home (default)\n"
              "  MSEMS (Microsoft Exchange Server), Mailbox jane, Microsoft Exchange server EXCH02\n");
}

TEST_F(MapiemuProfileTest, APersonalFoldersProfileNamesItsFile) {
    // The test writes no such file beforehand; the profile is made all the same and only records
    // the path.
    testsupport::ProcessResult added = mapiemu({"profile", "add", "Archive", "--pst", "C:\\Mail\\archive.pst"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "Made the profile \"Archive\" with the Personal Folders at C:\\Mail\\archive.pst.\n");
    EXPECT_EQ(mapiemu({"profile", "list"}).out,
              "Archive (default)\n"
              "  MSPST MS (Personal Folders File (.pst)), Personal Folders file C:\\Mail\\archive.pst\n");
}

TEST_F(MapiemuProfileTest, BadInputIsRefusedWithAMessage) {
    ASSERT_EQ(mapiemu({"mailbox", "add", "EXCH01", "jdoe", "John Doe"}).status, 0);
    // The profile that the first case collides with, and the only one that may exist at the end.
    ASSERT_EQ(mapiemu({"profile", "add", "Work", "--exchange", "EXCH01", "jdoe"}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The rows also fix the order of the checks: a second Work without its options gets the usage
    // line and not the message about the name. A server typed as exch01 is reported as EXCH01. The
    // fault with occurrence 0 gives its code without 0x, which is accepted, so the complaint is
    // about the 0.
    const Case cases[] = {
        {{"profile", "add", "WORK", "--exchange", "EXCH01", "jdoe"},
         "mapiemu profile: a profile named \"Work\" exists already\n"},
        {{"profile", "add", "Work"}, "mapiemu profile: usage: profile add NAME --exchange SERVER MAILBOX | profile add NAME --pst PATH\n"},
        {{"profile", "add", "A\\B", "--exchange", "EXCH01", "jdoe"},
         "mapiemu profile: \"A\\B\" is not a profile name: 1 to 64 characters, no backslash\n"},
        {{"profile", "add", "Home", "--exchange", "EXCH09", "jdoe"},
         "mapiemu profile: there is no Exchange server named \"EXCH09\"\n"},
        {{"profile", "add", "Home", "--exchange", "exch01", "jane"},
         "mapiemu profile: there is no mailbox \"jane\" on EXCH01\n"},
        {{"profile", "remove", "Nobody"}, "mapiemu profile: there is no profile named \"Nobody\"\n"},
        {{"profile", "rename"}, "mapiemu profile: unknown subcommand \"rename\"; add, list, remove or default\n"},
        {{"--root"}, "mapiemu: --root needs a directory\n"},
        {{"fault", "add", "MAPILogonEx", "LOGON_FAILED"},
         "mapiemu fault: \"LOGON_FAILED\" is not a hexadecimal HRESULT such as 0x8004010F\n"},
        {{"fault", "add", "MAPILogonEx", "80040111", "0"},
         "mapiemu fault: \"0\" is not an occurrence (1 for the first call)\n"},
        {{"fault", "add", "MAPILogonEx"}, "mapiemu fault: usage: fault add CALL HRESULT [NTH]\n"},
    };
    for (const Case& c : cases) {
        testsupport::ProcessResult result = mapiemu(c.arguments);
        // Labelled with the message, since many of the cases begin with the same words.
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
    // The faults that were refused must not have started a plan file.
    EXPECT_FALSE(std::filesystem::exists(workstation_.root() / "faults"));
    // Home was asked for twice, with an unknown server and with an unknown mailbox, and neither
    // try may leave a half-made profile.
    EXPECT_EQ(mapiemu({"profile", "list"}).out.find("Home"), std::string::npos);
}

TEST_F(MapiemuProfileTest, FaultsAreAddedToThePlanAndCleared) {
    ASSERT_EQ(mapiemu({"fault", "add", "MAPILogonEx", "80040111"}).status, 0);
    ASSERT_EQ(mapiemu({"fault", "add", "IMessage::SubmitMessage", "0x80040607", "2"}).status, 0);
    // Codes are written with 0x even when given without it, an occurrence appears only when one
    // was given, and a new fault goes after those already there.
    EXPECT_EQ(testsupport::readFile(workstation_.root() / "faults"),
              "MAPILogonEx 0x80040111\n"
              "IMessage::SubmitMessage 0x80040607 2\n");
    ASSERT_EQ(mapiemu({"fault", "clear"}).status, 0);
    // Clearing removes the file itself and does not leave an empty one, which is why the second
    // clear below runs with no plan at all.
    EXPECT_FALSE(std::filesystem::exists(workstation_.root() / "faults"));
    EXPECT_EQ(mapiemu({"fault", "clear"}).status, 0) << "clearing no plan is fine";
}

TEST_F(MapiemuProfileTest, AFaultForACallTheWorkstationLacksIsRefusedWithTheKnownCalls) {
    // Each name is close to a real one: the first is the start of IMessage::SubmitMessage and the
    // second differs from MAPILogonEx only in case. Calls are thus matched whole and by exact
    // case, unlike profile and server names.
    for (const char* call : {"IMessage::Submit", "MapiLogonEx", "ISession::Logoff"}) {
        testsupport::ProcessResult refused = mapiemu({"fault", "add", call, "0x80040115"});
        EXPECT_EQ(refused.status, 1) << call;
        // A search from the end that may match only at position 0 tests whether the message starts
        // with this text; the list of calls after it is left open.
        EXPECT_EQ(refused.err.rfind(std::string("mapiemu fault: the workstation has no call \"") + call +
                                        "\"; the calls are: ",
                                    0),
                  0u)
            << refused.err;
        // A sample of the list, so that adding a call to the workstation does not break the test.
        for (const char* known : {"IMessage::SubmitMessage", "MAPILogonEx", "IMAPITable::QueryRows"})
            EXPECT_NE(refused.err.find(known), std::string::npos) << known;
    }
    EXPECT_FALSE(std::filesystem::exists(workstation_.root() / "faults"));
}

}  // namespace
