// Tarnwick.exe on Wine next to tarnwick on the emulated workstation: Wine's
// registry, profile-string functions and MAPI32 are an implementation of
// Windows that is not ours, so the same run must print the same and leave
// the same files and values behind on both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/workstation.h"
#include "tests/windows/wine_test.h"

namespace windowstest {
namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;

constexpr const char* kWineTarnwick = "C:\\pelmora\\Tarnwick.exe";
constexpr const char* kMailKey = "HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail";

// The program as the usage line names it, which differs by face.
std::string withProgramNamed(const std::string& text) {
    static const std::regex usageLine(R"(Usage: \S+ \[OPTION\]\.\.\.)");
    return std::regex_replace(text, usageLine, "Usage: <program> [OPTION]...");
}

std::string withTimestampsHidden(const std::string& text) {
    static const std::regex backupName(R"(mapisvc\.inf\.\d{14}\.bak)");
    return std::regex_replace(text, backupName, "mapisvc.inf.<timestamp>.bak");
}

// The one backup beside the service file; empty when there is none.
fs::path backupBeside(const fs::path& serviceFile) {
    static const std::regex backupName(R"(mapisvc\.inf\.\d{14}\.bak)");
    fs::path found;
    for (const auto& entry : fs::directory_iterator(serviceFile.parent_path()))
        if (std::regex_match(entry.path().filename().string(), backupName)) {
            EXPECT_TRUE(found.empty()) << "a second backup " << entry.path();
            found = entry.path();
        }
    return found;
}

class TarnwickOnWine : public WineTest {
protected:
    void SetUp() override {
        WineTest::SetUp();
        if (stopped()) return;
        wine().install(distFile("Tarnwick.exe"), kWineTarnwick);
        // What Wine's processes see, for the Linux build too.
        ::setenv("OS", "Windows_NT", 1);
        ::setenv("SYSTEMROOT", "C:\\windows", 1);
        ::setenv("SYSTEMDRIVE", "C:", 1);
        testsupport::mapiemu(workstation_.root(), {"init"});
    }

    ProcessResult onWine(const std::vector<std::string>& arguments, const std::string& input = "",
                         const std::string& debugChannels = "-all") {
        std::vector<std::string> command{kWineTarnwick};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ProcessResult result = wine().run(command, input, debugChannels);
        result.out = withLfLineEnds(result.out);
        if (debugChannels == "-all") result.err = withLfLineEnds(result.err);
        return result;
    }

    ProcessResult onLinux(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::vector<std::string> command{PELMORA_TARNWICK};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return testsupport::runProcess(command, workstation_.root(), input);
    }

    // reg.exe of Wine, for arranging and reading the registry there.
    ProcessResult wineReg(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"reg"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return wine().run(command);
    }

    // The default value of the Mail key as "TYPE DATA", "absent" or "no key".
    std::string wineMailClient() {
        ProcessResult query = wineReg({"query", kMailKey, "/ve"});
        if (query.status != 0) return "no key";
        static const std::regex defaultValue(R"(\(Default\)\s+(REG_\w+)\s+(.*?)\r?\n)");
        std::smatch match;
        if (!std::regex_search(query.out, match, defaultValue)) return "unreadable: " + query.out;
        if (match[2] == "(value not set)") return "absent";
        return match[1].str() + " " + match[2].str();
    }

    std::string linuxMailClient() {
        ProcessResult key = testsupport::runProcess({PELMORA_MAPIEMU, "reg", "get", kMailKey, "@"}, workstation_.root());
        if (key.status == 0) return key.out.substr(0, key.out.find('\n'));
        // mapiemu names the key alone when it cannot open it, key and value
        // when the value is missing.
        if (key.err.find("ERROR_FILE_NOT_FOUND") == std::string::npos) return "unreadable: " + key.err;
        if (key.err.find(std::string(kMailKey) + " @: ") != std::string::npos) return "absent";
        if (key.err.find(std::string(kMailKey) + ": ") != std::string::npos) return "no key";
        return "unreadable: " + key.err;
    }

    testsupport::FreshWorkstation workstation_;
};

// ---- the command line ------------------------------------------------------

class TarnwickCommandLineOnWine : public TarnwickOnWine,
                                  public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(TarnwickCommandLineOnWine, AnswersAsOnLinux) {
    ProcessResult windows = onWine(GetParam());
    ProcessResult linux = onLinux(GetParam());
    EXPECT_EQ(windows.status, linux.status);
    EXPECT_EQ(windows.out, linux.out);
    EXPECT_EQ(withProgramNamed(windows.err), withProgramNamed(linux.err));
    // Wine hands the program its full path; it starts with a letter, so the
    // listing of -h and that of a rejected command line name it alike.
    if (!windows.err.empty()) {
        EXPECT_NE(windows.err.find(std::string("Usage: ") + kWineTarnwick + " [OPTION]..."), std::string::npos)
            << windows.err;
    }
}

INSTANTIATE_TEST_SUITE_P(UsageAndRejections, TarnwickCommandLineOnWine,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"-help"}, std::vector<std::string>{"--help"},
                                           std::vector<std::string>{"-H"}, std::vector<std::string>{"p"},
                                           std::vector<std::string>{"-c", "-z"}));

// ---- the default mail client ------------------------------------------------

// Whether a run of -f wrote the Mail key's default value: Wine skips a write
// of unchanged data without a trace in the hive, so the registry calls
// themselves are watched.
int defaultValueWrites(const std::string& registryTrace) {
    static const std::regex mailKeyOpened(R"(^(\w+):trace:reg:NtOpenKeyEx \(\w+,L"Software\\\\Clients\\\\Mail",)");
    static const std::regex handleReturned(R"(^(\w+):trace:reg:NtOpenKeyEx <- (0x\w+))");
    static const std::regex valueSet(R"(^(\w+):trace:reg:NtSetValueKey \((0x\w+),(L""|\(null\)),)");
    std::istringstream lines(registryTrace);
    std::string line, openingThread, mailHandle;
    int writes = 0;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, mailKeyOpened)) openingThread = match[1];
        else if (!openingThread.empty() && std::regex_search(line, match, handleReturned) && match[1] == openingThread)
            mailHandle = match[2], openingThread.clear();
        else if (!mailHandle.empty() && std::regex_search(line, match, valueSet) && match[2] == mailHandle)
            ++writes;
    }
    return writes;
}

TEST_F(TarnwickOnWine, ForcesWinesOwnMailClientToOutlookOnce) {
    // Wine ships a default mail client of its own; Linux gets the same.
    ASSERT_EQ(wineMailClient(), "REG_SZ Native Mail Client");
    testsupport::mapiemu(workstation_.root(), {"reg", "set", kMailKey, "@", "REG_SZ", "Native Mail Client"});

    const std::vector<std::pair<std::string, std::string>> steps = {
        {"-c", "Default email client is Native Mail Client.\n"},
        {"-f", "Default email client modified is now Microsoft Outlook.\n"},
        {"-c", "Default email client is Microsoft Outlook.\n"},
        {"-f", "Default email client unmodified. Already set to Microsoft Outlook.\n"},
    };
    int expectedWrites = 1;
    for (const auto& [option, printed] : steps) {
        ProcessResult windows = onWine({option}, "", "trace+reg");
        EXPECT_EQ(windows.status, 0) << option;
        EXPECT_EQ(windows.out, printed) << option;
        if (option == "-f") {
            EXPECT_EQ(defaultValueWrites(windows.err), expectedWrites--) << "writes of -f";
        }
        ProcessResult linux = onLinux({option});
        EXPECT_EQ(linux.status, 0) << option;
        EXPECT_EQ(linux.out, printed) << option;
    }
    EXPECT_EQ(wineMailClient(), "REG_SZ Microsoft Outlook");
    EXPECT_EQ(linuxMailClient(), "REG_SZ Microsoft Outlook");
}

struct MailClientCase {
    const char* name;
    // reg.exe arguments on Wine and mapiemu arguments on Linux that arrange it.
    std::vector<std::string> wineArrangement;
    std::vector<std::string> linuxArrangement;
};

void PrintTo(const MailClientCase& mailClientCase, std::ostream* out) { *out << mailClientCase.name; }

class TarnwickMailClientOnWine : public TarnwickOnWine, public ::testing::WithParamInterface<MailClientCase> {};

TEST_P(TarnwickMailClientOnWine, CheckAndForceAsOnLinux) {
    const MailClientCase& arranged = GetParam();
    if (!arranged.wineArrangement.empty()) {
        ASSERT_EQ(wineReg(arranged.wineArrangement).status, 0);
    }
    if (!arranged.linuxArrangement.empty()) testsupport::mapiemu(workstation_.root(), arranged.linuxArrangement);
    ASSERT_EQ(wineMailClient(), linuxMailClient()) << "arranged alike";

    for (const char* option : {"-c", "-f", "-c"}) {
        ProcessResult windows = onWine({option});
        ProcessResult linux = onLinux({option});
        EXPECT_EQ(windows.status, linux.status) << option;
        EXPECT_EQ(windows.out, linux.out) << option;
    }
    EXPECT_EQ(wineMailClient(), linuxMailClient());
}

INSTANTIATE_TEST_SUITE_P(
    DefaultValues, TarnwickMailClientOnWine,
    ::testing::Values(
        MailClientCase{"LowerCase",
                       {"add", kMailKey, "/ve", "/d", "microsoft outlook", "/f"},
                       {"reg", "set", kMailKey, "@", "REG_SZ", "microsoft outlook"}},
        MailClientCase{"TrailingBlank",
                       {"add", kMailKey, "/ve", "/d", "Microsoft Outlook ", "/f"},
                       {"reg", "set", kMailKey, "@", "REG_SZ", "Microsoft Outlook "}},
        MailClientCase{"ExpandString",
                       {"add", kMailKey, "/ve", "/t", "REG_EXPAND_SZ", "/d", "Microsoft Outlook", "/f"},
                       {"reg", "set", kMailKey, "@", "REG_EXPAND_SZ", "Microsoft Outlook"}},
        MailClientCase{"Number",
                       {"add", kMailKey, "/ve", "/t", "REG_DWORD", "/d", "5", "/f"},
                       {"reg", "set", kMailKey, "@", "REG_DWORD", "5"}},
        // The wrapper shows the first string, so this one counts as set.
        MailClientCase{"MultiString",
                       {"add", kMailKey, "/ve", "/t", "REG_MULTI_SZ", "/d", "Microsoft Outlook\\0Other", "/f"},
                       {"reg", "set", kMailKey, "@", "REG_MULTI_SZ", "Microsoft Outlook", "Other"}},
        // More than the wrapper's 2048-byte data buffer: RegEnumValueA
        // refuses it, and the value is not loaded.
        MailClientCase{"TooLongToLoad",
                       {"add", kMailKey, "/ve", "/d", std::string(3000, 'M'), "/f"},
                       {"reg", "set", kMailKey, "@", "REG_SZ", std::string(3000, 'M')}},
        // A fresh emulated workstation has the key, empty.
        MailClientCase{"NoDefaultValue", {"delete", kMailKey, "/ve", "/f"}, {}},
        MailClientCase{"NoKey", {"delete", kMailKey, "/f"}, {"reg", "delete", kMailKey}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the MAPI service file --------------------------------------------------

struct ServiceFileCase {
    const char* name;
    const char* fixture;  // under tests/windows/fixtures; null for none at all
    const char* windowsPath;
    const char* linuxRelativePath;  // below the emulated C: drive, as the workstation spells it
    bool hasLayout = false;         // blank lines, blanks around "=": see asWineRewritesIt
};

// Wine's WritePrivateProfileStringA writes the whole file anew from what it
// parsed: blank lines dropped, the blanks around "=" of an entry removed,
// every line ended by CRLF, anything after a section header's "]" dropped.
// Windows edits the file in place and leaves every line it does not add as
// it was, and so does the emulated workstation; the two agree once the layout
// is taken away. (Wine also puts a new key after a section's last line, a
// comment included, where the workstation puts it after the last entry; no
// documentation says which, and the fixtures keep comments above the first
// section, where real service files have them.)
std::string asWineRewritesIt(const std::string& text) {
    std::istringstream lines(text);
    std::string line, rewritten;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        size_t equals = line.find('=');
        if (line[first] != ';' && line[first] != '[' && equals != std::string::npos) {
            auto trimmed = [](const std::string& part) {
                size_t begin = part.find_first_not_of(" \t");
                size_t end = part.find_last_not_of(" \t");
                return begin == std::string::npos ? std::string() : part.substr(begin, end - begin + 1);
            };
            line = trimmed(line.substr(0, equals)) + "=" + trimmed(line.substr(equals + 1));
        }
        rewritten += line + "\r\n";
    }
    return rewritten;
}

void PrintTo(const ServiceFileCase& serviceFileCase, std::ostream* out) { *out << serviceFileCase.name; }

constexpr const char* kSystemServiceFile = "C:\\windows\\system32\\mapisvc.inf";
constexpr const char* kCommonFilesServiceFile =
    "C:\\Program Files\\Common Files\\System\\Mapi\\1033\\NT\\mapisvc.inf";

class TarnwickServiceFileOnWine : public TarnwickOnWine, public ::testing::WithParamInterface<ServiceFileCase> {
protected:
    // Each face with only this fixture, at this place, and no other service file.
    void SetUp() override {
        TarnwickOnWine::SetUp();
        if (stopped()) return;
        for (const char* path : {kSystemServiceFile, kCommonFilesServiceFile}) fs::remove(wine().hostPath(path));
        fs::remove(workstation_.driveC("Windows/system32/mapisvc.inf"));
        const ServiceFileCase& arranged = GetParam();
        if (!arranged.fixture) return;
        const fs::path fixture = sourceFile(std::string("tests/windows/fixtures/") + arranged.fixture);
        wine().install(fixture, arranged.windowsPath);
        testsupport::writeFile(linuxServiceFile(), testsupport::readFile(fixture));
    }

    fs::path wineServiceFile() { return wine().hostPath(GetParam().windowsPath); }
    fs::path linuxServiceFile() { return workstation_.driveC(GetParam().linuxRelativePath); }
};

TEST_P(TarnwickServiceFileOnWine, PatchesAsOnLinux) {
    ProcessResult windows = onWine({"-p"});
    ProcessResult linux = onLinux({"-p"});
    EXPECT_EQ(windows.status, 0);
    EXPECT_EQ(linux.status, 0);
    EXPECT_EQ(withTimestampsHidden(windows.out), withTimestampsHidden(linux.out));
    if (!GetParam().fixture) return;

    const std::string fixture =
        testsupport::readFile(sourceFile(std::string("tests/windows/fixtures/") + GetParam().fixture));
    for (const fs::path& serviceFile : {wineServiceFile(), linuxServiceFile()}) {
        const fs::path backup = backupBeside(serviceFile);
        ASSERT_FALSE(backup.empty()) << "no backup beside " << serviceFile;
        EXPECT_EQ(testsupport::readFile(backup), fixture) << backup;
    }
    const std::string patchedOnLinux = testsupport::readFile(linuxServiceFile());
    EXPECT_EQ(testsupport::readFile(wineServiceFile()),
              GetParam().hasLayout ? asWineRewritesIt(patchedOnLinux) : patchedOnLinux);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TarnwickServiceFileOnWine,
    ::testing::Values(
        ServiceFileCase{"StockWithoutExchange", "mapisvc_stock.inf", kSystemServiceFile, "Windows/system32/mapisvc.inf"},
        ServiceFileCase{"PartlyThere", "mapisvc_partial.inf", kSystemServiceFile, "Windows/system32/mapisvc.inf"},
        ServiceFileCase{"Complete", "mapisvc_complete.inf", kSystemServiceFile, "Windows/system32/mapisvc.inf"},
        ServiceFileCase{"InCommonFiles", "mapisvc_stock.inf", kCommonFilesServiceFile,
                        "Program Files/Common Files/System/Mapi/1033/NT/mapisvc.inf"},
        ServiceFileCase{"LaidOutAsWindowsShipsIt", "mapisvc_laid_out.inf", kSystemServiceFile,
                        "Windows/system32/mapisvc.inf", true},
        ServiceFileCase{"Nowhere", nullptr, kSystemServiceFile, "Windows/system32/mapisvc.inf"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- profile creation on Wine's MAPI32 ---------------------------------------

// Wine's MAPI32 has no profile provider: MAPIInitialize answers
// MAPI_E_NOT_INITIALIZED, after all three answers have been read. (Its
// LaunchWizard is an unimplemented stub that ends the process, so -w and
// command lines of several options cannot run there.)
TEST_F(TarnwickOnWine, ProfileAdministrationStopsAtWinesMapiInitialize) {
    const std::string printed =
        "Enter name for profile: Enter Exchange mailbox name: Enter Exchange server name: "
        "MAPIInitialize MAPI_E_NOT_INITIALIZED(80040605)Failed to create profile with IProfAdmin interface.\n";
    ProcessResult windows = onWine({"-i"}, "Sales alice exchange1\n");
    EXPECT_EQ(windows.status, 255);
    EXPECT_EQ(windows.out, printed);

    testsupport::mapiemu(workstation_.root(), {"fault", "add", "MAPIInitialize", "0x80040605"});
    ProcessResult linux = onLinux({"-i"}, "Sales alice exchange1\n");
    EXPECT_EQ(linux.status, 255);
    EXPECT_EQ(linux.out, printed);
}

TEST_F(TarnwickOnWine, LogonDialogStopsAtWinesMapiInitialize) {
    ProcessResult windows = onWine({"-x"});
    EXPECT_EQ(windows.status, 255);
    EXPECT_EQ(windows.out, "MAPIInitialize MAPI_E_NOT_INITIALIZED(80040605)Failed to create profile with MAPILogonEx.\n");
}

}  // namespace
}  // namespace windowstest
