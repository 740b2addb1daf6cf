// MAPI's dialogs on the console, answered through standard input of a
// process of their own.
#include <string>

#include "tests/emulation/mapi_accounting.h"

namespace {

// Each helper starts a separate process with workstation_.root(), so what a dialog leaves behind
// is judged by the stored profiles and not by state held in the test process.
class DialogsTest : public EmulatedMapiTest {
protected:
    // Puts the program's path in front of the caller's arguments and hands over `input` as
    // standard input. The tests read the MAPI result from the printed output, so a cancelled or
    // failed logon must still exit with status 0.
    testsupport::ProcessResult dialogs(std::vector<std::string> arguments, const std::string& input) {
        arguments.insert(arguments.begin(), PELMORA_MAPI_DIALOGS);
        testsupport::ProcessResult result = testsupport::runProcess(arguments, workstation_.root(), input);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return result;
    }
    std::string profiles() {
        testsupport::ProcessResult listing = testsupport::runProcess({PELMORA_MAPIEMU, "profile", "list"}, workstation_.root());
        return listing.out;
    }
};

TEST_F(DialogsTest, TheWizardAsksTheNameThenEachServicesSettings) {
    describeExchangeService();
    testsupport::mapiemu(workstation_.root(), {"mailbox", "add", "EXCH01", "sales", "Sales Team"});
    testsupport::mapiemu(workstation_.root(), {"profile", "add", "Sales", "--exchange", "EXCH01", "sales"});
    // A taken name is asked again; the answers are words, wherever the lines break.
    testsupport::ProcessResult wizard = dialogs({"wizard", "MSEMS"}, "SALES\nWork jdoe\n  EXCH01\n");
    // Input is not echoed, so the line break typed after an answer is missing here and the next
    // text follows the prompt directly: after "Work" the service's heading stands right behind
    // "Profile Name: ".
    EXPECT_EQ(wizard.out,
              "New Profile\n"
              "Profile Name: A profile named \"SALES\" already exists.\n"
              "Profile Name: Microsoft Exchange Server\n"
              "Mailbox: Microsoft Exchange server: The profile \"Work\" has been created.\n"
              "\n"
              "LaunchWizard 0x00000000 \"Work\"\n");
    // Sales was there first and stays the default. This test adds only the mailbox sales, so the
    // wizard stores jdoe without asking whether such a mailbox exists.
    EXPECT_EQ(profiles(),
              "Sales (default)\n"
              "  MSEMS (Microsoft Exchange Server), Mailbox sales, Microsoft Exchange server EXCH01\n"
              "Work\n"
              "  MSEMS (Microsoft Exchange Server), Mailbox jdoe, Microsoft Exchange server EXCH01\n");
}

TEST_F(DialogsTest, TheWizardNeedsItsServicesInTheServiceFileAndAllTheAnswers) {
    // All three answers are given, which leaves the undescribed service as the only reason to fail
    // with MAPI_E_NOT_FOUND.
    testsupport::ProcessResult missing = dialogs({"wizard", "MSEMS"}, "Work jdoe EXCH01\n");
    EXPECT_EQ(missing.out,
              "The service \"MSEMS\" is not installed on this workstation.\n"
              "\n"
              "LaunchWizard 0x8004010F \"\"\n");
    describeExchangeService();
    // The input ends before the server is named, and the wizard treats that as MAPI_E_USER_CANCEL.
    testsupport::ProcessResult cancelled = dialogs({"wizard", "MSEMS"}, "Work jdoe");
    // Picks out the last line. The output ends in a line break at size() - 1, so the search for
    // the one before it starts at size() - 2, and + 1 steps past it.
    EXPECT_EQ(cancelled.out.substr(cancelled.out.rfind('\n', cancelled.out.size() - 2) + 1),
              "LaunchWizard 0x80040113 \"\"\n");
    EXPECT_EQ(profiles(), "") << "nothing is made before every answer is in";
}

TEST_F(DialogsTest, ChooseProfileTakesANameOrMakesANewProfile) {
    describeExchangeService();
    testsupport::mapiemu(workstation_.root(), {"mailbox", "add", "EXCH01", "sales", "Sales Team"});
    testsupport::mapiemu(workstation_.root(), {"profile", "add", "Sales", "--exchange", "EXCH01", "sales"});
    // One input serves both dialogs: "nobody" is refused, "new" opens the wizard, and the other
    // three words answer it.
    testsupport::ProcessResult chosen = dialogs({"logon"}, "nobody new Work jdoe EXCH01\n");
    // Cut before the logon result, which depends on a mailbox this test never adds.
    EXPECT_EQ(chosen.out.substr(0, chosen.out.find("\nMAPILogonEx")),
              "Choose Profile\n"
              "  Sales\n"
              "Profile Name (or \"new\"): There is no profile named \"nobody\".\n"
              "Profile Name (or \"new\"): New Profile\n"
              "Profile Name: Microsoft Exchange Server\n"
              "Mailbox: Microsoft Exchange server: The profile \"Work\" has been created.\n");
    EXPECT_NE(profiles().find("Work\n  MSEMS (Microsoft Exchange Server), Mailbox jdoe"), std::string::npos);

    // Empty input cancels at the first prompt; Work is listed because the run before stored it.
    testsupport::ProcessResult cancelled = dialogs({"logon"}, "");
    EXPECT_EQ(cancelled.out,
              "Choose Profile\n"
              "  Sales\n"
              "  Work\n"
              "Profile Name (or \"new\"): \n"
              "MAPILogonEx 0x80040113\n");
}

TEST_F(DialogsTest, ANamedProfileThatExistsNeedsNoDialog) {
    testsupport::mapiemu(workstation_.root(), {"mailbox", "add", "EXCH01", "sales", "Sales Team"});
    testsupport::mapiemu(workstation_.root(), {"profile", "add", "Sales", "--exchange", "EXCH01", "sales"});
    // "sales" finds Sales despite the case, so nothing is printed ahead of the result. The unknown
    // name below falls back to the dialog.
    EXPECT_EQ(dialogs({"logon", "sales"}, "").out, "\nMAPILogonEx 0x00000000\n");
    EXPECT_EQ(dialogs({"logon", "Other"}, "Sales\n").out,
              "Choose Profile\n"
              "  Sales\n"
              "Profile Name (or \"new\"): \n"
              "MAPILogonEx 0x00000000\n");
}

TEST_F(DialogsTest, ANewProfileFromTheDialogIsLoggedOnTo) {
    describeExchangeService();
    testsupport::mapiemu(workstation_.root(), {"mailbox", "add", "EXCH01", "jdoe", "John Doe"});
    testsupport::ProcessResult created = dialogs({"logon"}, "new Work jdoe EXCH01\n");
    // Without such a line rfind gives npos and substr throws, so a missing result fails the test.
    EXPECT_EQ(created.out.substr(created.out.rfind("\nMAPILogonEx")), "\nMAPILogonEx 0x00000000\n");
    // A mailbox the server does not know fails the logon, yet the profile stays.
    testsupport::ProcessResult unknownMailbox = dialogs({"logon"}, "new Other nobody EXCH01\n");
    EXPECT_EQ(unknownMailbox.out.substr(unknownMailbox.out.rfind("\nMAPILogonEx")), "\nMAPILogonEx 0x80040111\n");
    EXPECT_NE(profiles().find("Other\n"), std::string::npos);
}

}  // namespace
