// mapiemu init, reg and the command frame, run as the administrator runs them.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/process/mapiemu_process.h"

namespace {

using MapiemuRegTest = mapiemutest::MapiemuProcessTest;

// Two runs on the same root: the first has to build the workstation, the second has to notice it
// and change nothing. Both end with status 0, so a script may call init without checking first,
// and only the printed line tells the two outcomes apart.
TEST_F(MapiemuRegTest, InitMakesAFreshWorkstationOnceAndLeavesItAloneAfterwards) {
    testsupport::ProcessResult made = mapiemu({"init"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "Made a fresh workstation in " + workstation_.root().string() + ".\n");
    for (const char* path : {"registry/HKEY_LOCAL_MACHINE.reg", "registry/HKEY_CURRENT_USER.reg",
                             "drive_c/Windows/system32/mapisvc.inf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(workstation_.root() / path)) << path;
    EXPECT_TRUE(std::filesystem::is_directory(workstation_.root() / "exchange"));

    // Replaces the stock file with a bare section header before the second run. A second init that
    // wrote its files again would bring the stock text back, which the message alone would not
    // reveal.
    testsupport::writeFile(workstation_.driveC("Windows/system32/mapisvc.inf"), "[Services]\r\n");
    testsupport::ProcessResult again = mapiemu({"init"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, workstation_.root().string() + " already holds a workstation; left it as it is.\n");
    EXPECT_EQ(testsupport::readFile(workstation_.driveC("Windows/system32/mapisvc.inf")), "[Services]\r\n");
}

// Checks both sides: the folder named by --root gets the workstation, and the fixture's own root
// stays without a registry folder. An init that served both places would pass the first check and
// fail the second.
TEST_F(MapiemuRegTest, TheRootOptionWinsOverTheEnvironment) {
    testsupport::FreshWorkstation other;
    testsupport::ProcessResult made = mapiemu({"--root", other.root().string(), "init"});
    EXPECT_EQ(made.out, "Made a fresh workstation in " + other.root().string() + ".\n");
    EXPECT_FALSE(std::filesystem::exists(workstation_.root() / "registry"));
}

// Each value is written under HKLM\Software\Clients\Mail and read back under the long hive name
// with other letter case. The round trip therefore also shows that the abbreviation and the case
// of a key path make no difference.
TEST_F(MapiemuRegTest, SetThenGetEveryType) {
    struct Case {
        std::vector<std::string> set;  // NAME TYPE VALUE...
        std::string shown;             // what get prints
    };
    // 4294967295 is 2^32 - 1, the largest REG_DWORD, and prints as 0xffffffff; 0x2A comes back in
    // lower case. The binary row spreads five bytes over three arguments, one with a comma, and
    // gets one run of upper-case digits, 0102FFA0B0. The list is joined by a backslash and the
    // digit 0, not by a NUL byte. The umlaut and the euro sign are UTF-8 on both sides.
    const Case cases[] = {
        {{"@", "REG_SZ", "Microsoft Outlook"}, "REG_SZ Microsoft Outlook\n"},
        {{"Text", "REG_SZ", "M\xC3\xBCller \xE2\x82\xAC"}, "REG_SZ M\xC3\xBCller \xE2\x82\xAC\n"},
        {{"Path", "REG_EXPAND_SZ", "%SystemRoot%\\x"}, "REG_EXPAND_SZ %SystemRoot%\\x\n"},
        {{"Decimal", "REG_DWORD", "4294967295"}, "REG_DWORD 0xffffffff\n"},
        {{"Hex", "REG_DWORD", "0x2A"}, "REG_DWORD 0x2a\n"},
        {{"Bytes", "REG_BINARY", "01", "02,ff", "a0b0"}, "REG_BINARY 0102FFA0B0\n"},
        {{"List", "REG_MULTI_SZ", "one", "two words"}, "REG_MULTI_SZ one\\0two words\n"},
    };
    for (const Case& c : cases) {
        // Each row starts with NAME, so appending it after the key gives the whole command line,
        // and c.set[0] serves again as the name to read back.
        std::vector<std::string> set{"reg", "set", "HKLM\\Software\\Clients\\Mail"};
        set.insert(set.end(), c.set.begin(), c.set.end());
        testsupport::ProcessResult stored = mapiemu(set);
        EXPECT_EQ(stored.status, 0) << c.set[0] << ": " << stored.err;
        testsupport::ProcessResult shown = mapiemu({"reg", "get", "HKEY_LOCAL_MACHINE\\SOFTWARE\\clients\\mail", c.set[0]});
        EXPECT_EQ(shown.status, 0) << c.set[0] << ": " << shown.err;
        EXPECT_EQ(shown.out, c.shown);
    }
    // Looks at the file itself, since a get could succeed with any private format. The default
    // value has to stand there as a bare @, with its text in quotes and a CRLF line end.
    std::string hive = testsupport::readFile(workstation_.root() / "registry" / "HKEY_LOCAL_MACHINE.reg");
    EXPECT_NE(hive.find("@=\"Microsoft Outlook\"\r\n"), std::string::npos) << hive;
}

// Builds a tree with values at three places, one of them two levels down, so that the key deletion
// meets subkeys that are not empty. The steps depend on each other: ASSERT stops the test if the
// tree could not be built.
TEST_F(MapiemuRegTest, DeleteTakesAValueOrAKeyWithAllItsSubkeys) {
    ASSERT_EQ(mapiemu({"reg", "set", "HKCU\\Software\\Tree\\A\\Deep", "x", "REG_SZ", "1"}).status, 0);
    ASSERT_EQ(mapiemu({"reg", "set", "HKCU\\Software\\Tree\\B", "y", "REG_SZ", "2"}).status, 0);
    ASSERT_EQ(mapiemu({"reg", "set", "HKCU\\Software\\Tree", "keep", "REG_SZ", "3"}).status, 0);

    // With a NAME only that value goes, and reading it afterwards gives status 1. Without a NAME,
    // as in the later call, the key goes with everything below it.
    EXPECT_EQ(mapiemu({"reg", "delete", "HKCU\\Software\\Tree\\B", "y"}).status, 0);
    EXPECT_EQ(mapiemu({"reg", "get", "HKCU\\Software\\Tree\\B", "y"}).status, 1);
    EXPECT_EQ(mapiemu({"reg", "delete", "HKCU\\Software\\Tree"}).status, 0);
    testsupport::ProcessResult gone = mapiemu({"reg", "get", "HKCU\\Software\\Tree", "keep"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "mapiemu reg: HKCU\\Software\\Tree: not found (ERROR_FILE_NOT_FOUND)\n");
    // A key's heading in the hive spells out its full path, so a subkey left behind, such as
    // Tree\A\Deep, would still contain the word Tree.
    std::string hive = testsupport::readFile(workstation_.root() / "registry" / "HKEY_CURRENT_USER.reg");
    EXPECT_EQ(hive.find("Tree"), std::string::npos) << hive;
    // A hive's root is no key to delete; the refusal has status 1, not the 2 that stands for
    // denied access.
    EXPECT_EQ(mapiemu({"reg", "delete", "HKCU"}).status, 1);
}

// Every step is a process of its own, so the denial has to be kept on disk to have an effect.
// Refused access ends with status 2, which separates it from the status 1 of bad input and of
// missing keys.
TEST_F(MapiemuRegTest, DenyWriteRefusesEveryWriterUntilAllowedAgain) {
    ASSERT_EQ(mapiemu({"reg", "deny-write", "HKLM\\Software\\Clients\\Mail"}).status, 0);
    testsupport::ProcessResult refused = mapiemu({"reg", "set", "HKLM\\Software\\Clients\\Mail", "@", "REG_SZ", "x"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "mapiemu reg: HKLM\\Software\\Clients\\Mail: access denied (ERROR_ACCESS_DENIED)\n");
    EXPECT_EQ(mapiemu({"reg", "delete", "HKLM\\Software\\Clients\\Mail"}).status, 2);
    // The mark is a line starting with a semicolon, which .reg syntax treats as a comment,
    // directly below the key's heading. The search text spans both lines, so a mark under another
    // key would not match.
    EXPECT_NE(testsupport::readFile(workstation_.root() / "registry" / "HKEY_LOCAL_MACHINE.reg")
                  .find("[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail]\r\n; mapiemu: deny-write\r\n"),
              std::string::npos);

    // Lifting the denial has to work on a key that refuses writes, or it could not be undone. The
    // set that follows is the same command that was refused above.
    ASSERT_EQ(mapiemu({"reg", "allow-write", "HKLM\\Software\\Clients\\Mail"}).status, 0);
    EXPECT_EQ(mapiemu({"reg", "set", "HKLM\\Software\\Clients\\Mail", "@", "REG_SZ", "x"}).status, 0);
}

TEST_F(MapiemuRegTest, BadInputGetsAMessageAndStatusOne) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The numeric rows sit just outside the range: 4294967296 is one more than 32 bits hold, and
    // -1 must not wrap round to 0xffffffff. In 0g the second character is no hex digit. The last
    // text is a Japanese character, which Windows-1252 lacks, unlike the umlaut and euro sign of
    // the round trip test.
    const Case cases[] = {
        {{}, "usage: mapiemu [--root DIR] COMMAND [ARGUMENTS...]\n"},
        {{"frobnicate"}, "mapiemu: unknown command \"frobnicate\"; \"mapiemu help\" lists the commands\n"},
        {{"--verbose", "init"}, "mapiemu: unknown option \"--verbose\"\n"},
        {{"init", "extra"}, "mapiemu init: takes no arguments\n"},
        {{"reg"}, "mapiemu reg: usage: reg set|get|delete|deny-write|allow-write ...\n"},
        {{"reg", "set", "HKCR\\x", "n", "REG_SZ", "v"},
         "mapiemu reg: not a key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER: HKCR\\x\n"},
        {{"reg", "set", "HKCU\\x", "n", "REG_WEIRD", "v"},
         "mapiemu reg: unknown TYPE \"REG_WEIRD\" (REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_BINARY, REG_MULTI_SZ)\n"},
        {{"reg", "set", "HKCU\\x", "n", "REG_DWORD", "4294967296"},
         "mapiemu reg: REG_DWORD takes one number from 0 to 4294967295, decimal or 0x hex\n"},
        {{"reg", "set", "HKCU\\x", "n", "REG_DWORD", "-1"},
         "mapiemu reg: REG_DWORD takes one number from 0 to 4294967295, decimal or 0x hex\n"},
        {{"reg", "set", "HKCU\\x", "n", "REG_BINARY", "0g"},
         "mapiemu reg: REG_BINARY takes hex bytes, such as 01 02 ff or 0102ff\n"},
        {{"reg", "set", "HKCU\\x", "n", "REG_SZ", "two", "words"},
         "mapiemu reg: REG_SZ takes one VALUE (quote a text with blanks)\n"},
        {{"reg", "set", "HKCU\\x", "n", "REG_SZ", "\xE6\x97\xA5"},
         "mapiemu reg: the text cannot be written in Windows-1252: \xE6\x97\xA5\n"},
        {{"reg", "get", "HKLM\\Software\\Clients\\Mail", "@"},
         "mapiemu reg: HKLM\\Software\\Clients\\Mail @: not found (ERROR_FILE_NOT_FOUND)\n"},
    };
    for (const Case& c : cases) {
        testsupport::ProcessResult result = mapiemu(c.arguments);
        EXPECT_EQ(result.status, 1) << c.message;
        // Compares only the beginning, because output such as the usage text may go on after the
        // quoted line. Taking substr from position 0 cannot throw, so an error text that is too
        // short simply fails the comparison.
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message);
    }
    // Refused input leaves nothing behind.
    EXPECT_EQ(mapiemu({"reg", "get", "HKCU\\x", "n"}).status, 1);
}

// Help that was asked for goes to standard output with status 0, whereas an empty command line
// puts its usage on standard error with status 1. The line break in each search text makes the
// usage match to the end of its line.
TEST_F(MapiemuRegTest, HelpListsEveryCommand) {
    testsupport::ProcessResult help = mapiemu({"help"});
    EXPECT_EQ(help.status, 0);
    for (const char* usage : {"  init\n", "  reg set KEY NAME TYPE VALUE...\n", "  reg get KEY NAME\n",
                              "  reg delete KEY [NAME]\n", "  reg deny-write KEY\n"})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
}

}  // namespace
