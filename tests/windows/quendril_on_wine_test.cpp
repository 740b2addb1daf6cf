// Quendril.dll in a plain Windows process on Wine: loaded with every import
// resolved, its exports called the way a JVM of the same architecture calls
// them, against Wine's MAPI32, which has no message store and so shows the
// failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/windows/wine_test.h"
#include "tests/wine_host/native_methods.h"

namespace windowstest {
namespace {

constexpr const char* kException = "throws com/korvane/pelmora/MapiException: ";

class QuendrilOnWine : public WineTest {
protected:
    void SetUp() override {
        WineTest::SetUp();
        if (stopped()) return;
        wine().install(distFile("Quendril.dll"), "C:\\pelmora\\Quendril.dll");
        wine().install(hostProgram("quendril_host.exe"), "C:\\pelmora\\quendril_host.exe");
    }

    testsupport::ProcessResult host(const std::vector<std::string>& calls, const std::string& debugChannels = "-all") {
        std::vector<std::string> arguments{"C:\\pelmora\\quendril_host.exe", "C:\\pelmora\\Quendril.dll"};
        arguments.insert(arguments.end(), calls.begin(), calls.end());
        return wine().run(arguments, "", debugChannels);
    }
};

// The loader's trace of the host's own thread: Wine starts its services in
// a fresh prefix, and their lines interleave.
std::string traceOfThreadThatLoaded(const std::string& trace, const std::string& program) {
    std::istringstream lines(trace);
    std::string line, thread, own;
    while (std::getline(lines, line)) {
        if (thread.empty() && line.find(program + "\" at ") != std::string::npos) thread = line.substr(0, line.find(':') + 1);
        if (!thread.empty() && line.rfind(thread, 0) == 0) own += line + "\n";
    }
    return own;
}

TEST_F(QuendrilOnWine, LoadsWithEveryImportResolved) {
    testsupport::ProcessResult loaded = host({"JNIisInitialized"}, "+loaddll");
    EXPECT_EQ(loaded.status, 0) << loaded.out << loaded.err;
    EXPECT_EQ(withLfLineEnds(loaded.out), "JNIisInitialized() -> false\n");
    // DLL names as the loader spells them, whatever their case on disk.
    std::string trace = traceOfThreadThatLoaded(loaded.err, "quendril_host.exe");
    std::transform(trace.begin(), trace.end(), trace.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(trace.find("\\\\pelmora\\\\quendril.dll\" at "), std::string::npos) << trace;
    EXPECT_NE(trace.find("\\\\mapi32.dll\" at "), std::string::npos) << "MAPI32 comes with the library:\n" << trace;
    EXPECT_EQ(trace.find(":err:"), std::string::npos) << trace;
}

TEST_F(QuendrilOnWine, SessionLifeWithoutAMessageStore) {
    testsupport::ProcessResult run = host({"JNIisInitialized", "JNIinitialize", "JNIisInitialized", "JNIisLoggedOn",
                                           "JNIinitialize", "JNIgetProfiles", "JNIgetProfileCount", "JNIgetProfile", "0",
                                           "JNIlogon", "Alice", "JNIgetError", "JNIunInitialize", "JNIunInitialize",
                                           "JNIisInitialized"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withLfLineEnds(run.out),
              std::string("JNIisInitialized() -> false\n") +
                  "JNIinitialize() -> " + kException +
                  "Unable to initialize Mapi. MAPIInitialize MAPI_E_NOT_INITIALIZED(80040605)\n"
                  "JNIisInitialized() -> false\n"
                  "JNIisLoggedOn() -> false\n"
                  "Mapi instance already active but reinitialized. \n"
                  "JNIinitialize() -> void\n"
                  "JNIgetProfiles() -> []\n"
                  "JNIgetProfileCount() -> 0\n"
                  "JNIgetProfile(0) -> " + kException + "Unable to initialize Mapi. getProfile\n"
                  "JNIlogon(\"Alice\") -> " + kException + "Unable to initialize Mapi. logon\n"
                  "JNIgetError() -> null\n"
                  "JNIunInitialize() -> void\n"
                  "Already deleted!\n"
                  "JNIunInitialize() -> void\n"
                  "JNIisInitialized() -> false\n");
}

TEST_F(QuendrilOnWine, SessionPutsBackTheCurrentDirectory) {
    testsupport::ProcessResult run =
        host({"@chdir", "C:\\pelmora", "JNIinitialize", "@chdir", "C:\\windows", "JNIunInitialize", "@cwd"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(withLfLineEnds(run.out).find("JNIunInitialize() -> void\ncurrent directory C:\\pelmora\n"),
              std::string::npos)
        << run.out;
}

// Every method but the four of the session's life, called with no session:
// each raises "Unknown." (and, on 32-bit, leaves the stack as the JVM
// expects: the host reports any difference).
TEST_F(QuendrilOnWine, EveryOtherMethodWithoutASessionRaisesUnknown) {
    std::vector<std::string> calls;
    std::string expected;
    for (const auto& method : nativemethods::kNativeMethods) {
        const std::string name = method.name;
        if (name == "JNIinitialize" || name == "JNIunInitialize" || name == "JNIisInitialized" ||
            name == "JNIisLoggedOn")
            continue;
        calls.push_back(name);
        std::string shown;
        for (const char* letter = method.signature + 1; *letter != ')'; ++letter) {
            if (!shown.empty()) shown += ", ";
            if (*letter == 'I') {
                calls.push_back("0");
                shown += "0";
            } else {
                calls.push_back("x");
                shown += "\"x\"";
                while (*letter != ';') ++letter;
            }
        }
        expected += name + "(" + shown + ") -> " + kException + "Unknown.\n";
    }
    testsupport::ProcessResult run = host(calls);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withLfLineEnds(run.out), expected);
}

}  // namespace
}  // namespace windowstest
