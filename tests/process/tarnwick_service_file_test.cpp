// tarnwick -p: the backup and completion of mapisvc.inf.
#include <gtest/gtest.h>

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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The text as a pattern that matches just itself.
std::string literally(const std::string& text) {
    static const std::regex special(R"([\\^$.|?*+()\[\]{}])");
    return std::regex_replace(text, special, R"(\$&)");
}

std::string timestamp(std::time_t when) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", std::localtime(&when));
    return stamp;
}

class TarnwickServiceFileTest : public testing::Test {
protected:
    void SetUp() override { tarnwicktest::initialise(workstation); }

    fs::path serviceFile() const { return tarnwicktest::serviceFile(workstation); }

    // Splits the output after the search into the backup line's name and the
    // rest; fails the test unless the backup lies beside the service file
    // with the run's own time stamp.
    std::string backupAndRest(const std::string& afterSearch, std::time_t started, fs::path& backup) {
        std::smatch match;
        static const std::regex backupLine(
            R"(^File was backed up as C:\\Windows\\system32\\mapisvc\.inf\.(\d{14})\.bak\.\n)");
        if (!std::regex_search(afterSearch, match, backupLine)) {
            ADD_FAILURE() << "no backup line in: " << afterSearch;
            return afterSearch;
        }
        std::string stamp = match[1];
        EXPECT_GE(stamp, timestamp(started));
        EXPECT_LE(stamp, timestamp(std::time(nullptr)));
        backup = serviceFile().string() + "." + stamp + ".bak";
        return match.suffix();
    }

    testsupport::FreshWorkstation workstation;
};

TEST_F(TarnwickServiceFileTest, CompleteFileIsBackedUpAndLeftUnchanged) {
    std::string complete = fixture("mapisvc_complete.inf");
    writeFile(serviceFile(), complete);
    std::time_t started = std::time(nullptr);
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(result.out.substr(0, std::string(kFoundAtSystem32).size()), kFoundAtSystem32);
    fs::path backup;
    EXPECT_EQ(backupAndRest(result.out.substr(std::string(kFoundAtSystem32).size()), started, backup), "");
    EXPECT_EQ(readFile(backup), complete);
    EXPECT_EQ(readFile(serviceFile()), complete);
}

TEST_F(TarnwickServiceFileTest, MissingSectionsAreAppendedInTableOrder) {
    std::string original = fixture("mapisvc_without_msems.inf");
    writeFile(serviceFile(), original);
    std::time_t started = std::time(nullptr);
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(result.out.substr(0, std::string(kFoundAtSystem32).size()), kFoundAtSystem32);
    fs::path backup;
    std::string created = backupAndRest(result.out.substr(std::string(kFoundAtSystem32).size()), started, backup);
    EXPECT_EQ(readFile(backup), original);

    const std::vector<std::string> msems = {
        "PR_DISPLAY_NAME=Microsoft Exchange Server",
        "Sections=MSEMS_MSMail_Section",
        "PR_SERVICE_DLL_NAME=emsui.dll",
        "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
        "PR_SERVICE_ENTRY_NAME=EMSCfg",
        "PR_RESOURCE_FLAGS=SERVICE_SINGLE_COPY",
        "WIZARD_ENTRY_NAME=EMSWizardEntry",
        "Providers=EMS_DSA, EMS_MDB_public, EMS_MDB_private, EMS_RXP, EMS_MSX, EMS_Hook",
        "PR_SERVICE_SUPPORT_FILES=emsui.dll,emsabp.dll,emsmdb.dll",
    };
    const std::vector<std::string> hook = {
        "PR_DISPLAY_NAME=MS Exchange Hook",    "PR_PROVIDER_DISPLAY=MS Exchange Hook",
        "PR_PROVIDER_DLL_NAME=EMSMDB.DLL",     "PR_SERVICE_INSTALL_ID={6485D26A-C2AC-11D1-AD3E-10A0C911C9C0}",
        "PR_RESOURCE_TYPE=MAPI_HOOK_PROVIDER", "PR_RESOURCE_FLAGS=HOOK_INBOUND",
    };

    std::string expectedOutput;
    std::vector<std::string> expectedLines;
    for (const auto& [section, entries] : {std::pair{"MSEMS", msems}, std::pair{"EMS_Hook", hook}}) {
        expectedLines.push_back(std::string("[") + section + "]");
        for (const std::string& entry : entries) {
            size_t equals = entry.find('=');
            expectedOutput += std::string("Created entry section: ") + section + "\n";
            expectedOutput += "Created entry key: " + entry.substr(0, equals) + "\n";
            expectedOutput += "Created entry value: " + entry.substr(equals + 1) + "\n";
            expectedLines.push_back(entry);
        }
    }
    EXPECT_EQ(created, expectedOutput);
    EXPECT_EQ(nonBlankLines(created).size(), 45u);

    // Everything that was there stays byte for byte; the new sections follow.
    std::string patched = readFile(serviceFile());
    ASSERT_EQ(patched.substr(0, original.size()), original);
    EXPECT_EQ(nonBlankLines(patched.substr(original.size())), expectedLines);
}

TEST_F(TarnwickServiceFileTest, PresentKeysAreKeptWhateverTheirValueButTheMarkerIsOverwritten) {
    std::string complete = fixture("mapisvc_complete.inf");
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = complete.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        complete.replace(at, from.size(), to);
    };
    replace("PR_DISPLAY_NAME=Microsoft Exchange Server\r\n", "PR_DISPLAY_NAME=\r\n");
    replace("Sections=MSEMS_MSMail_Section\r\n", "Sections=Other_Section\r\n");
    replace("WIZARD_ENTRY_NAME=EMSWizardEntry\r\n", "WIZARD_ENTRY_NAME=!@#$%\r\n");
    writeFile(serviceFile(), complete);

    std::time_t started = std::time(nullptr);
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.out.substr(0, std::string(kFoundAtSystem32).size()), kFoundAtSystem32);
    fs::path backup;
    EXPECT_EQ(backupAndRest(result.out.substr(std::string(kFoundAtSystem32).size()), started, backup),
              "Created entry section: MSEMS\n"
              "Created entry key: WIZARD_ENTRY_NAME\n"
              "Created entry value: EMSWizardEntry\n");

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
    fs::permissions(serviceFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    std::time_t started = std::time(nullptr);
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.out.substr(0, std::string(kFoundAtSystem32).size()), kFoundAtSystem32);
    fs::path backup;
    EXPECT_EQ(backupAndRest(result.out.substr(std::string(kFoundAtSystem32).size()), started, backup),
              "Unable to create entry PR_DISPLAY_NAME in section EMS_Hook.\n"
              "Unable to create entry PR_PROVIDER_DISPLAY in section EMS_Hook.\n"
              "Unable to create entry PR_PROVIDER_DLL_NAME in section EMS_Hook.\n"
              "Unable to create entry PR_SERVICE_INSTALL_ID in section EMS_Hook.\n"
              "Unable to create entry PR_RESOURCE_TYPE in section EMS_Hook.\n"
              "Unable to create entry PR_RESOURCE_FLAGS in section EMS_Hook.\n");
    EXPECT_EQ(readFile(serviceFile()), withoutHook);
    EXPECT_EQ(readFile(backup), withoutHook);
}

TEST_F(TarnwickServiceFileTest, NoServiceFileAtEitherPlace) {
    fs::remove(serviceFile());
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.out,
              "OS type is Windows_NT\n"
              "Checking file C:\\Windows\\system32\\mapisvc.inf if it exists.\n"
              "File found: false\n"
              "Checking file C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc.inf if it exists.\n"
              "File found: false\n"
              "No mapisvc.inf file was found. Make sure that you had installed the Mapi subsystem.\n"
              "Without the file you cannot create a profile.");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(fs::is_empty(serviceFile().parent_path()));
}

TEST_F(TarnwickServiceFileTest, SecondPlaceIsUsedWhenTheFirstLacksTheFile) {
    fs::remove(serviceFile());
    fs::path commonFiles = workstation.driveC("Program Files/Common Files/System/Mapi/1033/NT/mapisvc.inf");
    std::string complete = fixture("mapisvc_complete.inf");
    writeFile(commonFiles, complete);
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(std::regex_match(result.out, std::regex(R"(OS type is Windows_NT
Checking file C:\\Windows\\system32\\mapisvc\.inf if it exists\.
File found: false
Checking file C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc\.inf if it exists\.
File found: true
File was backed up as C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc\.inf\.\d{14}\.bak\.
)"))) << result.out;
    EXPECT_EQ(readFile(commonFiles), complete);
}

TEST_F(TarnwickServiceFileTest, BackupThatCannotBeReadStopsThePatch) {
    // A folder in the file's place opens, but reading it fails.
    fs::remove(serviceFile());
    fs::create_directory(serviceFile());
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.out, std::string(kFoundAtSystem32) + "Cannot read file C:\\Windows\\system32\\mapisvc.inf.\n" +
                              kUnableToBackup);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(fs::is_empty(serviceFile()));
    for (const auto& entry : fs::directory_iterator(serviceFile().parent_path()))
        EXPECT_EQ(entry.path(), serviceFile()) << "left behind: " << entry.path();
}

TEST_F(TarnwickServiceFileTest, BackupThatCannotBeWrittenStopsThePatch) {
    std::string original = fixture("mapisvc_without_msems.inf");
    writeFile(serviceFile(), original);
    // Whatever second the run stamps its backup with, the name leads to a
    // device on which every write fails.
    std::time_t now = std::time(nullptr);
    std::vector<fs::path> traps;
    for (std::time_t when = now - 1; when <= now + 20; ++when) {
        traps.push_back(serviceFile().string() + "." + timestamp(when) + ".bak");
        fs::create_symlink("/dev/full", traps.back());
    }
    auto result = runTarnwick(workstation, {"-p"});
    EXPECT_EQ(result.status, 0);
    static const std::regex expected(literally(kFoundAtSystem32) +
                                     R"(Cannot write file C:\\Windows\\system32\\mapisvc\.inf\.\d{14}\.bak\.
)" + literally(kUnableToBackup));
    EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
    EXPECT_EQ(readFile(serviceFile()), original);
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
