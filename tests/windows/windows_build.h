// What the Windows build of this test program's architecture made
// (windows-i686 or windows-x86_64), as the Linux tests find it, and the
// rule for a machine that lacks it: skipped on a developer's machine,
// a failure where PELMORA_REQUIRE_WINDOWS=1 (scripts/test, CI).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace windowstest {

// <windows build>/dist/<name>: Quendril.dll, Tarnwick.exe, pelmora-<version>.jar, INSTALL.txt.
std::filesystem::path distFile(const std::string& name);
// <windows build>/tests/wine_host/<name>: the test programs built for Windows.
std::filesystem::path hostProgram(const std::string& name);
std::filesystem::path sourceFile(const std::string& relative);

bool windowsChecksRequired();


// A test of the Windows build's binaries.
class WindowsBuildTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Skips or fails (see above) when something is missing.
    void require(bool available, const std::string& what);
    bool stopped() const { return IsSkipped() || HasFatalFailure(); }
};

}  // namespace windowstest
