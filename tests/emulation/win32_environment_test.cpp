// GetEnvironmentVariableA, the current directory and the host path of a
// Windows path.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "mapiemu/accounting.h"
#include "mapiemu/host_path.h"
#include "mapiemu/win32.h"
#include "tests/support/workstation.h"

namespace {

using testsupport::FreshWorkstation;

std::string hostPath(const char* windowsPath) {
    char buffer[4096];
    // The result is the path's length, or 0 on failure, which turns into an empty string here.
    DWORD length = MapiEmuHostPath(windowsPath, buffer, sizeof buffer);
    return std::string(buffer, length);
}

TEST(Win32Environment, VariablesWithoutRegardToCaseAndTheWorkstationsOwn) {
    ::unsetenv("SYSTEMROOT");
    ::setenv("PelmoraProbe", "caf\xC3\xA9", 1);
    char buffer[64];
    // The host value is UTF-8 and takes five bytes, two of them for the accented letter. In the
    // ANSI code page that letter is one byte, so the length is 4.
    EXPECT_EQ(GetEnvironmentVariableA("pelmoraprobe", buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "caf\xE9");  // in the ANSI code page
    // The host variable was unset above, so the workstation supplies this value. Success returns
    // the length without the NUL, 10 here, whereas the buffer of 5 below gets 11.
    EXPECT_EQ(GetEnvironmentVariableA("SystemRoot", buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "C:\\Windows");
    EXPECT_EQ(GetEnvironmentVariableA("SYSTEMDRIVE", buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "C:");
    EXPECT_EQ(GetEnvironmentVariableA("OS", buffer, sizeof buffer), 10u);
    EXPECT_STREQ(buffer, "Windows_NT");
    EXPECT_EQ(GetEnvironmentVariableA("SYSTEMROOT", buffer, 5), 11u);  // the size it needs, NUL included
    EXPECT_EQ(GetEnvironmentVariableA("PELMORA_NOT_SET", buffer, sizeof buffer), 0u);
    // The last error is what tells an unset variable from one with an empty value.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    ::setenv("SYSTEMROOT", "D:\\WinNT", 1);
    // A variable set on the host wins over the workstation's own value.
    EXPECT_EQ(GetEnvironmentVariableA("SYSTEMROOT", buffer, sizeof buffer), 8u);
    ::unsetenv("SYSTEMROOT");
    ::unsetenv("PelmoraProbe");
}

TEST(Win32Environment, WindowsPathsMapOntoTheWorkstationsDrives) {
    FreshWorkstation workstation;
    std::string root = workstation.root().string();
    struct Case {
        const char* windowsPath;
        std::string hostPath;
    };
    // A drive letter in either case selects a drive_ folder with a lower-case letter, and both
    // slash styles separate names. Z: is the one way to the host's root: "/var/tmp/x" without it
    // ends up inside drive_c.
    const Case cases[] = {
        {"C:\\Windows\\system32\\mapisvc.inf", root + "/drive_c/Windows/system32/mapisvc.inf"},
        {"c:/WINDOWS/SYSTEM32/MAPISVC.INF", root + "/drive_c/Windows/system32/mapisvc.inf"},  // existing spelling
        {"D:\\new\\file.txt", root + "/drive_d/new/file.txt"},
        {"C:\\..\\..\\etc\\passwd", root + "/drive_c/etc/passwd"},  // ".." stops at the drive's root
        {"C:", root + "/drive_c"},
        {"Z:\\var\\tmp\\x", "/var/tmp/x"},  // the host's root, as on Wine
        {"z:/../var/tmp", "/var/tmp"},
        // Everything else is on the workstation, below the current directory C:\.
        {"/var/tmp/x", root + "/drive_c/var/tmp/x"},
        {"relative\\name.txt", root + "/drive_c/relative/name.txt"},
        {"..\\..\\..\\hostsecret.txt", root + "/drive_c/hostsecret.txt"},
        {"c:notes.txt", root + "/drive_c/notes.txt"},
        {"\\\\server\\share\\x", root + "/drive_c/server/share/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(hostPath(c.windowsPath), c.hostPath) << c.windowsPath;

    // The directory must exist before it can be made current.
    std::filesystem::create_directories(workstation.driveC("Users/Me"));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Users\\Me"));
    // Four ".." climb past the two levels of Users\Me and stop at the root. A leading backslash
    // keeps the current drive but starts at its root. "D:report.txt" doesn't use the current
    // directory of C: and resolves at the root of D:.
    const Case relativeCases[] = {
        {"report.txt", root + "/drive_c/Users/Me/report.txt"},
        {"C:report.txt", root + "/drive_c/Users/Me/report.txt"},
        {"..\\..\\..\\..\\x", root + "/drive_c/x"},
        {"\\Temp\\x", root + "/drive_c/Temp/x"},
        {"D:report.txt", root + "/drive_d/report.txt"},
    };
    for (const Case& c : relativeCases) EXPECT_EQ(hostPath(c.windowsPath), c.hostPath) << c.windowsPath;
    char small[8];
    // A path that doesn't fit gives 0, not the size needed as the Win32 calls do.
    EXPECT_EQ(MapiEmuHostPath("C:\\Windows", small, sizeof small), 0u);
}

TEST(Win32Environment, TheCurrentDirectoryIsShownAsADrivePathOnADrive) {
    FreshWorkstation workstation;
    std::filesystem::create_directories(workstation.driveC("Users/Me"));
    // Compared as a difference, so calls counted before this test don't matter.
    long setsBefore = MapiEmuCallCount("SetCurrentDirectoryA");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\users\\me"));
    EXPECT_EQ(MapiEmuCallCount("SetCurrentDirectoryA"), setsBefore + 1);
    char buffer[256];
    // The path was set in lower case but is reported in the spelling on disk, 11 characters
    // without the NUL.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 11u);
    EXPECT_STREQ(buffer, "C:\\Users\\Me");
    EXPECT_EQ(GetCurrentDirectoryA(5, buffer), 12u);  // the size it needs, NUL included
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), 12u);

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    // A drive's root keeps its trailing backslash, unlike the directory above.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 3u);
    EXPECT_STREQ(buffer, "C:\\");

    // The host's directories are reached on purpose only, through Z:.
    std::string temporary = std::filesystem::canonical(std::filesystem::temp_directory_path()).string();
    // Without a drive letter the host path is looked up on the emulated C:, where it doesn't
    // exist.
    EXPECT_FALSE(SetCurrentDirectoryA(temporary.c_str()));
    std::string onHostDrive = "Z:" + temporary;
    for (char& c : onHostDrive)
        if (c == '/') c = '\\';
    ASSERT_TRUE(SetCurrentDirectoryA(onHostDrive.c_str()));
    // The call fills the buffer and returns the length before the string is constructed from both,
    // so the order of the two arguments doesn't matter.
    EXPECT_EQ(std::string(buffer, GetCurrentDirectoryA(sizeof buffer, buffer)), onHostDrive);
    // The emulated current directory is kept apart from that of the process.
    EXPECT_NE(std::filesystem::current_path(), std::filesystem::path(temporary)) << "the host's own stays";

    EXPECT_FALSE(SetCurrentDirectoryA("C:\\No\\Such"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // An existing file gives a different error from a missing path.
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\Windows\\system32\\mapisvc.inf"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

}  // namespace
