// tarnwick -x, -w and -i: profiles made through MAPI, with the answers typed
// on standard input, and each MAPI step's failure through the fault plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/tarnwick_process.h"

namespace {

using tarnwicktest::runTarnwick;
using testsupport::mapiemu;

// The prompts stand on one line with no line ends between them, because typed answers are read
// from standard input and are not echoed to the output. The -i tests compare the whole output, so
// this text must match to the last space.
const std::string kPrompts = "Enter name for profile: Enter Exchange mailbox name: Enter Exchange server name: ";
const std::string kProfAdminSuccess = "Profile created successfully using IProfAdmin interface.\n";
const std::string kProfAdminFailure = "Failed to create profile with IProfAdmin interface.\n";
// Printed after MAPIInitialize and before MAPILogonEx: a failure of the first step leaves it out,
// a failure of the second still shows it.
const std::string kLogonInstruction =
    "When the \"Choose Profile\" dialog appears, click the \"New\" button to configure a new profile.\n";

// The size test must come first. For a text shorter than the end, the subtraction would wrap round
// to a huge position and compare would throw instead of giving false.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What `mapiemu profile list` shows: each profile, then its services.
std::string profileListing(const testsupport::FreshWorkstation& workstation) {
    // Each call starts a new mapiemu process, so the listing shows the state that tarnwick left on
    // disk, not what tarnwick claims on its output.
    return testsupport::runProcess({PELMORA_MAPIEMU, "profile", "list"}, workstation.root()).out;
}

// An aggregate, so that tests can write {"Work", "alice", "EXSRV"}; the order of the members is
// the order in which the answers are typed.
struct ExchangeProfile {
    std::string name, mailbox, server;
};

// Whether the listing shows the profile with the Exchange service as its
// first service, configured for that mailbox on that server.
bool isListed(const std::string& listing, const ExchangeProfile& profile) {
    // The leading line end closes the name line, so the service has to be on the very next line.
    // The trailing one keeps server EXSRV from matching a longer name such as EXSRV2.
    std::string service = "\n  MSEMS (Microsoft Exchange Server), Mailbox " + profile.mailbox +
                          ", Microsoft Exchange server " + profile.server + "\n";
    // The listing marks the default profile after its name, and the caller need not know whether
    // the profile became the default.
    for (const std::string& nameLine : {profile.name, profile.name + " (default)"}) {
        std::string entry = nameLine + service;
        size_t at = listing.find(entry);
        // The match must begin a line, or "Work" would be found inside "Homework". Testing for 0
        // first keeps at - 1 from wrapping round.
        if (at != std::string::npos && (at == 0 || listing[at - 1] == '\n')) return true;
    }
    return false;
}

// A workstation whose service file knows the Exchange service, as after -p.
void prepareForExchange(const testsupport::FreshWorkstation& workstation) {
    // The stock files have to be there first, so that the complete service file then replaces the
    // stock one and not the other way round.
    tarnwicktest::initialise(workstation);
    testsupport::writeFile(tarnwicktest::serviceFile(workstation), tarnwicktest::fixture("mapisvc_complete.inf"));
}

// Googletest builds a new fixture for each test, so profiles and planned faults do not pass from
// one test to another. Cases looped over inside one test do share the workstation, and have to use
// different profile names or clear their faults.
class TarnwickProfileTest : public testing::Test {
protected:
    // SetUp runs after the member workstation is constructed and before the test body.
    void SetUp() override { prepareForExchange(workstation); }

    testsupport::FreshWorkstation workstation;
};

TEST_F(TarnwickProfileTest, ProfAdminBuildsTheProfileFromTheTypedAnswers) {
    auto result = runTarnwick(workstation, {"-i"}, "Work\nalice\nEXSRV\n");
    EXPECT_EQ(result.out, kPrompts + kProfAdminSuccess);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Output and status are only tarnwick's word for it; the listing confirms that mailbox and
    // server reached the profile.
    EXPECT_TRUE(isListed(profileListing(workstation), {"Work", "alice", "EXSRV"})) << profileListing(workstation);
}

TEST_F(TarnwickProfileTest, ProfAdminReadsWhitespaceDelimitedWords) {
    // In the first case the line end counts no more than a space: "Two Words" gives the name and
    // the mailbox, and EXSRV is the server. The second also ends its last word at the end of
    // input. In the third, 79 of the 100 letters are kept and the other 21 are dropped; they do
    // not become the server name.
    const struct {
        const char* title;
        std::string input;
        ExchangeProfile listed;
    } cases[] = {
        {"a name of two words fills the next answer", "Two Words\n  EXSRV\n", {"Two", "Words", "EXSRV"}},
        {"tabs and blank lines between answers", "\n\tTabbed\t\n\nbob \r\nEXSRV", {"Tabbed", "bob", "EXSRV"}},
        {"a word past 79 characters loses its rest",
         "Long " + std::string(100, 'm') + " EXSRV\n",
         {"Long", std::string(79, 'm'), "EXSRV"}},
    };
    // The cases share one workstation, but each makes a profile of another name, so an earlier
    // profile cannot satisfy a later check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto result = runTarnwick(workstation, {"-i"}, c.input);
        EXPECT_EQ(result.out, kPrompts + kProfAdminSuccess);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(isListed(profileListing(workstation), c.listed)) << profileListing(workstation);
    }
}

TEST_F(TarnwickProfileTest, ProfAdminWithoutAnswersReportsWhatMapiSays) {
    auto result = runTarnwick(workstation, {"-i"}, "");
    // Missing answers do not stop the run early: all three prompts appear, and the first complaint
    // comes from CreateProfile. The error text has no line end, so the verdict follows directly.
    EXPECT_EQ(result.out, kPrompts + "CreateProfile MAPI_E_INVALID_PARAMETER(80070057)" + kProfAdminFailure);
    EXPECT_EQ(result.status, 255);
}

TEST_F(TarnwickProfileTest, ProfAdminReportsTheFailingStepOnTheVerdictsLine) {
    // The cases follow the order of the calls. profileMade turns true once CreateProfile has
    // succeeded, since a later failure leaves the profile behind. The last code has no MAPI name
    // to print and gets the general sentence instead.
    const struct {
        const char* call;
        const char* result;
        const char* printed;
        bool profileMade;
    } cases[] = {
        {"MAPIInitialize", "0x80040605", "MAPIInitialize MAPI_E_NOT_INITIALIZED(80040605)", false},
        {"MAPIAdminProfiles", "0x8007000E", "MAPIAdminProfiles MAPI_E_NOT_ENOUGH_MEMORY(8007000E)", false},
        {"IProfAdmin::CreateProfile", "0x80070005", "CreateProfile MAPI_E_NO_ACCESS(80070005)", false},
        {"IProfAdmin::AdminServices", "0x80040111", "AdminServices MAPI_E_LOGON_FAILED(80040111)", true},
        {"IMsgServiceAdmin::CreateMsgService", "0x8004010F", "CreateMsgService MAPI_E_NOT_FOUND(8004010F)", true},
        {"IMsgServiceAdmin::GetMsgServiceTable", "0x80004005", "GetMsgServiceTable MAPI_E_CALL_FAILED(80004005)", true},
        {"HrQueryAllRows", "0x80040403", "HrQueryAllRows MAPI_E_TABLE_TOO_BIG(80040403)", true},
        {"IMsgServiceAdmin::ConfigureMsgService", "0x800B0001",
         "ConfigureMsgService Please see MSDN Documentation for MAPI error (800B0001)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Every case uses the name Faulty, and five of the eight leave that profile behind, so
        // each needs its own workstation. This also keeps the planned faults apart.
        testsupport::FreshWorkstation fresh;
        prepareForExchange(fresh);
        mapiemu(fresh.root(), {"fault", "add", c.call, c.result});
        auto result = runTarnwick(fresh, {"-i"}, "Faulty alice EXSRV\n");
        // Every answer is read before MAPI is touched.
        EXPECT_EQ(result.out, kPrompts + c.printed + kProfAdminFailure);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 255);
        std::string listing = profileListing(fresh);
        // Both sides are bools: the name must be listed exactly when the failing step comes after
        // CreateProfile.
        EXPECT_EQ(listing.find("Faulty") != std::string::npos, c.profileMade) << listing;
        // The mailbox is set by ConfigureMsgService, the last step in the table, so it must not
        // show up after a failure of that step or of one before it.
        EXPECT_EQ(listing.find("Mailbox alice"), std::string::npos) << listing;
    }
}

TEST_F(TarnwickProfileTest, ProfAdminTakesAWarningAsSuccess) {
    // The high bit of this result is clear, which makes it a success code although it is not zero.
    // A check for anything but S_OK would wrongly end the run here.
    mapiemu(workstation.root(), {"fault", "add", "HrQueryAllRows", "0x00040380"});
    auto result = runTarnwick(workstation, {"-i"}, "Warned alice EXSRV\n");
    EXPECT_EQ(result.out, kPrompts + kProfAdminSuccess);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(isListed(profileListing(workstation), {"Warned", "alice", "EXSRV"})) << profileListing(workstation);
}

TEST_F(TarnwickProfileTest, WizardAddsTheExchangeService) {
    auto result = runTarnwick(workstation, {"-w"}, "Wizard\nbob\nEXSRV\n");
    // Only the end is compared, which leaves open what is printed before the verdict.
    EXPECT_TRUE(endsWith(result.out, "Profile created successfully using LAUNCHWIZARDENTRY.\n")) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(isListed(profileListing(workstation), {"Wizard", "bob", "EXSRV"})) << profileListing(workstation);
}

TEST_F(TarnwickProfileTest, WizardFailuresCarryTheWizardsOwnResult) {
    const struct {
        const char* title;
        std::vector<std::string> fault;
        const char* input;
        const char* printed;
    } cases[] = {
        {"planned failure",
         {"fault", "add", "LaunchWizard", "0x80040115"},
         "W bob EXSRV\n",
         "LaunchWizard MAPI_E_NETWORK_ERROR(80040115)"},
        {"cancelled: the answers run out", {}, "W\n", "LaunchWizard MAPI_E_USER_CANCEL(80040113)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The second case plans no fault: "W" answers one question of three, and the wizard
        // cancels when the input ends.
        if (!c.fault.empty()) mapiemu(workstation.root(), c.fault);
        auto result = runTarnwick(workstation, {"-w"}, c.input);
        EXPECT_TRUE(endsWith(result.out, std::string(c.printed) + "Failed to create profile with LAUNCHWIZARDENTRY.\n"))
            << result.out;
        EXPECT_EQ(result.status, 255);
        // The next case runs on the same workstation and must meet its own failure, not this one.
        mapiemu(workstation.root(), {"fault", "clear"});
    }
    // Unlike -i after CreateProfile, a failed wizard run leaves no profile. The line end in the
    // search text ties it to the end of a line.
    EXPECT_EQ(profileListing(workstation).find("W\n"), std::string::npos);
}

TEST_F(TarnwickProfileTest, WizardNeedsTheServiceInTheServiceFile) {
    // A second workstation is needed because SetUp has already given the fixture's one the
    // complete service file; this one keeps the stock file.
    testsupport::FreshWorkstation stock;
    tarnwicktest::initialise(stock);
    auto result = runTarnwick(stock, {"-w"}, "Wizard bob EXSRV\n");
    EXPECT_TRUE(endsWith(result.out,
                         "LaunchWizard MAPI_E_NOT_FOUND(8004010F)Failed to create profile with "
                         "LAUNCHWIZARDENTRY.\n"))
        << result.out;
    EXPECT_EQ(result.status, 255);
}

TEST_F(TarnwickProfileTest, LogonFailuresEndTheMethod) {
    const struct {
        const char* call;
        const char* result;
        std::string out;
    } cases[] = {
        {"MAPIInitialize", "0x80040110",
         "MAPIInitialize MAPI_E_VERSION(80040110)Failed to create profile with MAPILogonEx.\n"},
        {"MAPILogonEx", "0x80040111",
         kLogonInstruction + "MAPILogonEx MAPI_E_LOGON_FAILED(80040111)Failed to create profile with MAPILogonEx.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        mapiemu(workstation.root(), {"fault", "add", c.call, c.result});
        // The first word answers the dialog's choice of profile; the next three are name, mailbox
        // and server.
        auto result = runTarnwick(workstation, {"-x"}, "new Dialog alice EXSRV\n");
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 255);
        mapiemu(workstation.root(), {"fault", "clear"});
    }
    // Neither failure may leave a profile, even though the input held all the answers for one.
    EXPECT_EQ(profileListing(workstation).find("Dialog"), std::string::npos);
}

TEST_F(TarnwickProfileTest, LogonDialogMakesAProfileThatLogsOn) {
    // This method really logs on, so the mailbox is set up before the run; the -i and -w tests do
    // without one.
    mapiemu(workstation.root(), {"mailbox", "add", "EXSRV", "alice", "Alice Archer"});
    auto result = runTarnwick(workstation, {"-x"}, "new Dialog alice EXSRV\n");
    // On a shorter output substr returns what there is, so the check fails without throwing.
    EXPECT_EQ(result.out.substr(0, kLogonInstruction.size()), kLogonInstruction);
    EXPECT_TRUE(endsWith(result.out, "\nProfile created successfully using MAPILogonEx.\n")) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(isListed(profileListing(workstation), {"Dialog", "alice", "EXSRV"})) << profileListing(workstation);
}

TEST_F(TarnwickProfileTest, FailedLogoffIsReportedYetTheProfileCounts) {
    mapiemu(workstation.root(), {"mailbox", "add", "EXSRV", "alice", "Alice Archer"});
    mapiemu(workstation.root(), {"fault", "add", "IMAPISession::Logoff", "0x80040115"});
    auto result = runTarnwick(workstation, {"-x"}, "new Dialog alice EXSRV\n");
    // The logoff error and the success verdict share a line, and the status stays 0, because the
    // profile was already made when the session ended.
    EXPECT_TRUE(endsWith(result.out,
                         "\nLogoff MAPI_E_NETWORK_ERROR(80040115)"
                         "Profile created successfully using MAPILogonEx.\n"))
        << result.out;
    EXPECT_EQ(result.status, 0);
}

}  // namespace
