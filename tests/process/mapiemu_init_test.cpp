// mapiemu init keeps a workstation, mapiemu reset makes it fresh.
#include <string>
#include <vector>

#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;

class MapiemuInitTest : public ::testing::Test {
protected:
    testsupport::ProcessResult mapiemu(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), PELMORA_MAPIEMU);
        return testsupport::runProcess(arguments, workstation_.root());
    }

    testsupport::FreshWorkstation workstation_;
};

TEST_F(MapiemuInitTest, InitKeepsAWorkstationAndResetMakesItFresh) {
    const std::string root = workstation_.root().string();
    testsupport::ProcessResult made = mapiemu({"init"});
    EXPECT_EQ(made.out, "Made a fresh workstation in " + root + ".\n");
    // Taken before anything is changed, as the measure for the reset below, which must bring back
    // the same bytes.
    const std::string freshHive = testsupport::readFile(workstation_.root() / "registry" / "HKEY_CURRENT_USER.reg");
    const std::string freshServiceFile = testsupport::readFile(workstation_.driveC("Windows/system32/mapisvc.inf"));

    // From here each part of the workstation is given something to lose: a mailbox, the registry,
    // the fault plan and drive C. README.txt lies in the same root but belongs to none of them.
    ASSERT_EQ(mapiemu({"mailbox", "add", "EX1", "alice", "Alice Archer"}).status, 0);
    ASSERT_EQ(mapiemu({"profile", "add", "Alice", "--exchange", "EX1", "alice"}).status, 0);
    ASSERT_EQ(mapiemu({"fault", "add", "MAPILogonEx", "0x80040111"}).status, 0);
    testsupport::writeFile(workstation_.driveC("Users/alice/notes.txt"), "mine");
    testsupport::writeFile(workstation_.root() / "README.txt", "not the workstation's");

    // A second init succeeds but changes nothing, so it can be run without knowing whether a
    // workstation is there; the profile made above is still listed.
    testsupport::ProcessResult again = mapiemu({"init"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, root + " already holds a workstation; left it as it is.\n");
    EXPECT_NE(mapiemu({"profile", "list"}).out, "");

    testsupport::ProcessResult reset = mapiemu({"reset"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, "Made a fresh workstation in " + root + ".\n");
    EXPECT_EQ(mapiemu({"profile", "list"}).out, "");
    EXPECT_EQ(testsupport::readFile(workstation_.root() / "registry" / "HKEY_CURRENT_USER.reg"), freshHive);
    EXPECT_EQ(testsupport::readFile(workstation_.driveC("Windows/system32/mapisvc.inf")), freshServiceFile);
    // The Users directory came only with notes.txt, so a fresh drive C does not have it.
    EXPECT_FALSE(fs::exists(workstation_.driveC("Users")));
    EXPECT_TRUE(fs::is_empty(workstation_.root() / "exchange"));
    EXPECT_FALSE(fs::exists(workstation_.root() / "faults"));
    // Reset clears the workstation's own parts and not the whole root, so a stranger's file
    // survives.
    EXPECT_EQ(testsupport::readFile(workstation_.root() / "README.txt"), "not the workstation's");
}

TEST_F(MapiemuInitTest, ResetLeavesADirectoryThatHoldsNoWorkstation) {
    // No init comes before this, so the root has a file in it but no workstation.
    testsupport::writeFile(workstation_.root() / "thesis.tex", "years of work");
    testsupport::ProcessResult reset = mapiemu({"reset"});
    EXPECT_EQ(reset.status, 1);
    EXPECT_EQ(reset.err, "mapiemu reset: " + workstation_.root().string() + " holds no workstation; left it as it is\n");
    EXPECT_EQ(testsupport::readFile(workstation_.root() / "thesis.tex"), "years of work");
    // The refusal comes before any work: reset neither deletes the file nor starts a workstation
    // beside it.
    EXPECT_FALSE(fs::exists(workstation_.root() / "registry"));
}

}  // namespace
