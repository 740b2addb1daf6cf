// tarnwick -p: the backup and completion of mapisvc.inf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process/tarnwick_process.h"

namespace {

namespace fs = std::filesystem;
using tarnwicktest::fixture;
using tarnwicktest::runTarnwick;
using testsupport::readFile;
using testsupport::writeFile;

// Plain text, not a pattern: it has to go through literally() before it is used in a regex.
const char* const kFoundAtSystem32 =
    "OS type is Windows_NT\n"
    "Checking file C:\\Windows\\system32\\mapisvc.inf if it exists.\n"
    "File found: true\n";

const char* const kUnableToBackup =
    "Unable to backup file. Make sure that the file is not missing and is accessible.\n";

// The lines of a text without their line ends, blank lines dropped.
std::vector<std::string> nonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline removes only the \n, so the \r of a Windows line end is still there. It has to
        // go before the test for emptiness, or a blank "\r\n" line would be kept as a line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Callers read line[0] without a check of their own and rely on no line being empty.
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The text as a pattern that matches just itself.
std::string literally(const std::string& text) {
    static const std::regex special(R"([\\^$.|?*+()\[\]{}])");
    // In the replacement, $& stands for the matched character and the backslash before it is
    // literal, so "a.b" becomes "a\.b". Without this, the backslashes and dots of a Windows path
    // would act as regex syntax.
    return std::regex_replace(text, special, R"(\$&)");
}

// Gives local time as 14 digits, the form of the stamps in backup names. As the width is fixed and
// the year comes first, comparing two stamps as strings compares their times.
std::string timestamp(std::time_t when) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", std::localtime(&when));
    return stamp;
}

// The lines of the section of that name, header first, blank lines dropped;
// empty when the text has no such section.
std::vector<std::string> sectionLines(const std::string& text, const std::string& section) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : nonBlankLines(text)) {
        // Each header line switches the copying on or off. The whole line is compared, so asking
        // for MSEMS does not also take in [MSEMS_MSMail_Section].
        if (line[0] == '[') inside = line == "[" + section + "]";
        // Tested after the switch, so that the header itself is the first line returned.
        if (inside) lines.push_back(line);
    }
    return lines;
}

// What -p prints for the entries it writes, given as INI lines.
std::string createdEntries(const std::vector<std::string>& iniLines) {
    // The section carries over from the latest header to the entries after it, so the lines must
    // start with a header, as those from sectionLines do.
    std::string printed, section;
    for (const std::string& line : iniLines) {
        if (line[0] == '[') {
            // Cuts off both brackets: "[EMS_Hook]" gives "EMS_Hook". A header prints nothing
            // itself.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // The first equals sign ends the key; further ones belong to the value. Each entry prints
        // three lines, which is what the line counts in the tests build on.
        size_t equals = line.find('=');
        printed += "Created entry section: " + section + "\n";
        printed += "Created entry key: " + line.substr(0, equals) + "\n";
        printed += "Created entry value: " + line.substr(equals + 1) + "\n";
    }
    return printed;
}

// Each test starts from the stock service file and then overwrites, moves or removes it. Tests
// where the file is found in system32 mostly go through patchFoundFile, which checks the common
// part and returns the rest for the test to compare; the others call runTarnwick directly.
class TarnwickServiceFileTest : public testing::Test {
protected:
    void SetUp() override { tarnwicktest::initialise(workstation); }

    fs::path serviceFile() const { return tarnwicktest::serviceFile(workstation); }

    // Runs -p on the service file at C:\Windows\system32 and checks what every
    // run that finds it shows: status 0, nothing on standard error, the
    // search, and a backup beside the file, named with the run's own time
    // stamp and holding what the file held. Returns the output after the
    // backup line.
    std::string patchFoundFile() {
        // Has to be read before the run, since the run may change the file and the backup must
        // hold the earlier content.
        std::string before = readFile(serviceFile());
        // Lower bound for the stamp; the upper bound is taken after the run, so the check holds
        // even if the second changes in between.
        std::time_t started = std::time(nullptr);
        auto result = runTarnwick(workstation, {"-p"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");

        std::smatch match;
        // Group 1 is the stamp with its optional number, as in 20240101120000-2, and names the
        // backup file. Group 2 is the 14 digits alone, for the comparison with the clock. The
        // number occurs when an earlier run in the same second has taken the plain name.
        static const std::regex searchAndBackup(
            literally(kFoundAtSystem32) +
            R"(File was backed up as C:\\Windows\\system32\\mapisvc\.inf\.((\d{14})(-\d+)?)\.bak\.\n)");
        // match_continuous ties the match to the start of the output, so nothing may come before
        // the search text, while what follows is left over for the suffix.
        if (!std::regex_search(result.out, match, searchAndBackup, std::regex_constants::match_continuous)) {
            // An ASSERT cannot be used in a function that returns a value. The failure is recorded
            // and the whole output returned, so the caller's comparison shows it too.
            ADD_FAILURE() << "no search and backup in: " << result.out;
            return result.out;
        }
        std::string stamp = match[2];
        EXPECT_GE(stamp, timestamp(started));
        EXPECT_LE(stamp, timestamp(std::time(nullptr)));
        EXPECT_EQ(readFile(serviceFile().string() + "." + std::string(match[1]) + ".bak"), before);
        return match.suffix();
    }

    testsupport::FreshWorkstation workstation;
};

TEST_F(TarnwickServiceFileTest, CompleteFileIsBackedUpAndLeftUnchanged) {
    std::string complete = fixture("mapisvc_complete.inf");
    writeFile(serviceFile(), complete);
    // Empty means that no entry was reported as created. The backup is still made, as
    // patchFoundFile has checked.
    EXPECT_EQ(patchFoundFile(), "");
    EXPECT_EQ(readFile(serviceFile()), complete);
}

TEST_F(TarnwickServiceFileTest, MissingSectionsAreAppendedInTableOrder) {
    // The complete file, written by hand, is the measure of every entry.
    const std::string complete = fixture("mapisvc_complete.inf");
    // The order matters: output and appended sections are both compared in sequence.
    const std::vector<std::string> providerSections = {
        "MSEMS", "EMS_MDB_public", "EMS_MDB_private", "EMS_DSA", "MSEMS_MSMail_Section", "EMS_RXP", "EMS_MSX",
        "EMS_Hook"};
    // The second original cuts everything from [MSEMS] up to [MSPST MS] out of the complete file,
    // which works because the service's own sections stand together there. The line counts are
    // three per entry: 45 for 15 entries, 168 for 56. They are written as numbers so that an
    // expectation built from too few lines cannot pass unnoticed.
    const struct {
        const char* title;
        std::string original;
        std::vector<std::string> missing;
        size_t createdLines;
    } cases[] = {
        {"without MSEMS and EMS_Hook", fixture("mapisvc_without_msems.inf"), {"MSEMS", "EMS_Hook"}, 45},
        {"without any section of the service's own",
         complete.substr(0, complete.find("[MSEMS]")) + complete.substr(complete.find("[MSPST MS]")),
         providerSections, 56 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Undoes the patch of the case before. Its backup stays in the folder, so a run within the
        // same second gets a numbered name.
        writeFile(serviceFile(), c.original);
        std::vector<std::string> expectedLines;
        for (const std::string& section : c.missing) {
            std::vector<std::string> lines = sectionLines(complete, section);
            expectedLines.insert(expectedLines.end(), lines.begin(), lines.end());
        }

        std::string created = patchFoundFile();
        // The same lines serve twice: here as printed entries, where headers only supply the
        // section name, and below as lines of the file, headers included.
        EXPECT_EQ(created, createdEntries(expectedLines));
        EXPECT_EQ(nonBlankLines(created).size(), c.createdLines);

        // Everything that was there stays byte for byte; the new sections follow.
        std::string patched = readFile(serviceFile());
        // An ASSERT, because the substr on the next line would throw if the patched file were
        // shorter than the original.
        ASSERT_EQ(patched.substr(0, c.original.size()), c.original);
        EXPECT_EQ(nonBlankLines(patched.substr(c.original.size())), expectedLines);
    }
}

TEST_F(TarnwickServiceFileTest, PresentKeysAreKeptWhateverTheirValueButTheMarkerIsOverwritten) {
    std::string complete = fixture("mapisvc_complete.inf");
    // Changes the first occurrence. When the text is not found, the ASSERT leaves the lambda
    // before replace could be called with npos, which would throw.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = complete.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        complete.replace(at, from.size(), to);
    };
    // Three changed values: an empty one and a foreign one, which both have to survive, and the
    // marker, which alone counts as not yet filled in.
    replace("PR_DISPLAY_NAME=Microsoft Exchange Server\r\n", "PR_DISPLAY_NAME=\r\n");
    replace("Sections=MSEMS_MSMail_Section\r\n", "Sections=Other_Section\r\n");
    replace("WIZARD_ENTRY_NAME=EMSWizardEntry\r\n", "WIZARD_ENTRY_NAME=!@#$%\r\n");
    writeFile(serviceFile(), complete);

    EXPECT_EQ(patchFoundFile(),
              "Created entry section: MSEMS\n"
              "Created entry key: WIZARD_ENTRY_NAME\n"
              "Created entry value: EMSWizardEntry\n");

    // The expected file differs from the written one in this single value. It is replaced in
    // place, so a second WIZARD_ENTRY_NAME line or a moved entry would fail the comparison.
    std::string expected = complete;
    size_t at = expected.find("WIZARD_ENTRY_NAME=!@#$%");
    expected.replace(at, std::string("WIZARD_ENTRY_NAME=!@#$%").size(), "WIZARD_ENTRY_NAME=EMSWizardEntry");
    EXPECT_EQ(readFile(serviceFile()), expected);
}

TEST_F(TarnwickServiceFileTest, EntryThatCannotBeWrittenIsNotClaimedAsCreated) {
    std::string complete = fixture("mapisvc_complete.inf");
    std::string withoutHook =
        complete.substr(0, complete.find("[EMS_Hook]")) + complete.substr(complete.find("[MSPST MS]"));
    writeFile(serviceFile(), withoutHook);
    // Takes away write permission on the file only. It can still be read and its folder still
    // takes new files, so the backup succeeds and just the entries fail.
    fs::permissions(serviceFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // One message for each of the six entries: the run goes on after the first failure instead of
    // stopping there.
    EXPECT_EQ(patchFoundFile(),
              "Unable to create entry PR_DISPLAY_NAME in section EMS_Hook.\n"
              "Unable to create entry PR_PROVIDER_DISPLAY in section EMS_Hook.\n"
              "Unable to create entry PR_PROVIDER_DLL_NAME in section EMS_Hook.\n"
              "Unable to create entry PR_SERVICE_INSTALL_ID in section EMS_Hook.\n"
              "Unable to create entry PR_RESOURCE_TYPE in section EMS_Hook.\n"
              "Unable to create entry PR_RESOURCE_FLAGS in section EMS_Hook.\n");
    EXPECT_EQ(readFile(serviceFile()), withoutHook);
}

TEST_F(TarnwickServiceFileTest, NoServiceFileAtEitherPlace) {
    fs::remove(serviceFile());
    auto result = runTarnwick(workstation, {"-p"});
    // The last sentence has no line end, and the comparison is exact.
    EXPECT_EQ(result.out,
              "OS type is Windows_NT\n"
              "Checking file C:\\Windows\\system32\\mapisvc.inf if it exists.\n"
              "File found: false\n"
              "Checking file C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc.inf if it exists.\n"
              "File found: false\n"
              "No mapisvc.inf file was found. Make sure that you had installed the Mapi subsystem.\n"
              "Without the file you cannot create a profile.");
    EXPECT_EQ(result.err, "");
    // A missing service file is reported in the output only; the status stays 0.
    EXPECT_EQ(result.status, 0);
    // The service file was the folder's only content, so an empty folder shows that neither a
    // backup nor a new file was made.
    EXPECT_TRUE(fs::is_empty(serviceFile().parent_path()));
}

TEST_F(TarnwickServiceFileTest, SecondPlaceIsUsedWhenTheFirstLacksTheFile) {
    fs::remove(serviceFile());
    fs::path commonFiles = workstation.driveC("Program Files/Common Files/System/Mapi/1033/NT/mapisvc.inf");
    std::string complete = fixture("mapisvc_complete.inf");
    writeFile(commonFiles, complete);
    // patchFoundFile does not fit here, as it expects the file and its backup in system32.
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    // regex_match has to cover the entire output, so any "Created entry" line after the backup
    // line would fail it. The line breaks inside the raw string are part of the pattern.
    EXPECT_TRUE(std::regex_match(result.out, std::regex(R"(OS type is Windows_NT
Checking file C:\\Windows\\system32\\mapisvc\.inf if it exists\.
File found: false
Checking file C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc\.inf if it exists\.
File found: true
File was backed up as C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc\.inf\.\d{14}\.bak\.
)"))) << result.out;
    EXPECT_EQ(readFile(commonFiles), complete);
}

TEST_F(TarnwickServiceFileTest, AFolderInTheFirstPlaceIsNoServiceFile) {
    fs::remove(serviceFile());
    // A folder with the file's own name: a check for mere existence would stop at it and never get
    // to the second place.
    fs::create_directory(serviceFile());
    fs::path commonFiles = workstation.driveC("Program Files/Common Files/System/Mapi/1033/NT/mapisvc.inf");
    writeFile(commonFiles, fixture("mapisvc_without_msems.inf"));
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Checking file C:\\Windows\\system32\\mapisvc.inf if it exists.\nFile found: false\n"
                              "Checking file C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc.inf "
                              "if it exists.\nFile found: true\nFile was backed up as "),
              std::string::npos)
        << result.out;
    // The fixture lacks this section, so finding it shows that the patch was written here.
    EXPECT_NE(readFile(commonFiles).find("[EMS_Hook]"), std::string::npos) << "patched at the second place";
    EXPECT_TRUE(fs::is_empty(serviceFile()));
}

TEST_F(TarnwickServiceFileTest, RunsInTheSameSecondKeepEveryBackup) {
    std::string original = fixture("mapisvc_without_msems.inf");
    writeFile(serviceFile(), original);
    // A backup of this very second exists already, say from a run just before.
    std::time_t now = std::time(nullptr);
    // The runs start a moment later, perhaps in a later second. Taking the names from one second
    // back to 20 ahead makes sure that the plain name is in use whenever they stamp their backups.
    for (std::time_t when = now - 1; when <= now + 20; ++when)
        writeFile(serviceFile().string() + "." + timestamp(when) + ".bak", "an earlier backup");
    auto first = runTarnwick(workstation, {"-p"});
    auto second = runTarnwick(workstation, {"-p"});
    std::smatch match;
    // The number is required here, not optional, because every plain name in reach is taken.
    static const std::regex backupLine(R"(File was backed up as C:\\Windows\\system32\\(mapisvc\.inf\.\d{14}-\d\.bak)\.)");
    ASSERT_TRUE(std::regex_search(first.out, match, backupLine)) << first.out;
    // Copied out at once, since match is used again for the second run and refers to the text it
    // was matched on.
    std::string firstBackup = match[1];
    ASSERT_TRUE(std::regex_search(second.out, match, backupLine)) << second.out;
    std::string secondBackup = match[1];
    EXPECT_NE(firstBackup, secondBackup);
    EXPECT_EQ(readFile(serviceFile().parent_path() / firstBackup), original) << "the printed name holds the original";
    // The first run completed the file and the second had nothing to add, so the second backup
    // equals the file as it is now.
    EXPECT_EQ(readFile(serviceFile().parent_path() / secondBackup), readFile(serviceFile()));
    for (std::time_t when = now - 1; when <= now + 20; ++when)
        EXPECT_EQ(readFile(serviceFile().string() + "." + timestamp(when) + ".bak"), "an earlier backup");
}

TEST_F(TarnwickServiceFileTest, AnotherWindowsFolderIsWhereMapiReadsThePatchedFile) {
    // Windows installed in D:\WinNT: -p patches the file there, and the
    // emulated MAPI reads the same file when -i makes the profile.
    fs::path elsewhere = workstation.root() / "drive_d" / "WinNT" / "system32" / "mapisvc.inf";
    writeFile(elsewhere, readFile(serviceFile()));
    // With the file gone from drive C, neither run can succeed by reading the usual place.
    fs::remove(serviceFile());
    ::setenv("SYSTEMROOT", "D:\\WinNT", 1);
    // Both runs need the variable, which child processes inherit. The checks come after it is
    // unset, so that it does not reach later tests.
    auto patched = runTarnwick(workstation, {"-p"});
    auto created = runTarnwick(workstation, {"-i"}, "Work alice EXSRV\n");
    ::unsetenv("SYSTEMROOT");
    EXPECT_NE(patched.out.find("Checking file D:\\WinNT\\system32\\mapisvc.inf if it exists.\nFile found: true\n"),
              std::string::npos)
        << patched.out;
    EXPECT_NE(readFile(elsewhere).find("[EMS_Hook]"), std::string::npos);
    // The stock file does not know the Exchange service, so this succeeds only if MAPI reads the
    // file that -p has just completed.
    EXPECT_EQ(created.status, 0) << created.out;
    EXPECT_NE(created.out.find("Profile created successfully using IProfAdmin interface.\n"), std::string::npos)
        << created.out;
}

TEST_F(TarnwickServiceFileTest, BackupThatCannotBeWrittenStopsThePatch) {
    std::string original = fixture("mapisvc_without_msems.inf");
    writeFile(serviceFile(), original);
    // Whatever second the run stamps its backup with, every name it may
    // choose is taken.
    std::time_t now = std::time(nullptr);
    // Seven seconds are covered, with 1000 names each: the plain one and those numbered 2 to 1000.
    for (std::time_t when = now - 1; when <= now + 5; ++when) {
        std::string stem = serviceFile().string() + "." + timestamp(when);
        // Every write to /dev/full fails for lack of space, while opening it works. The link thus
        // both occupies the name and makes writing through it fail.
        fs::create_symlink("/dev/full", stem + ".bak");
        for (int number = 2; number <= 1000; ++number)
            fs::create_symlink("/dev/full", stem + "-" + std::to_string(number) + ".bak");
    }
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    // The name in the message ends in -1000, the last number tried. The whole output has to match,
    // so no entry may be reported after the failed backup.
    static const std::regex expected(literally(kFoundAtSystem32) +
                                     R"(Cannot write file C:\\Windows\\system32\\mapisvc\.inf\.\d{14}-1000\.bak\.
)" + literally(kUnableToBackup));
    EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
    // Without a backup the service file must not be touched, although it lacks sections.
    EXPECT_EQ(readFile(serviceFile()), original);
    // The links lead to the host's real device, which must outlive any clean-up after the failed
    // write.
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
