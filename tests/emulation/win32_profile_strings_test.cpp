// GetPrivateProfileStringA and WritePrivateProfileStringA on files of the
// emulated drive C:.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "mapiemu/win32.h"
#include "tests/support/workstation.h"

namespace {

using testsupport::FreshWorkstation;
using testsupport::readFile;
using testsupport::writeFile;

// Runs the profile string calls on INI files of an emulated drive and compares what comes back, or
// the file's bytes afterwards, with exact expected text. A test builds a FreshWorkstation first,
// because the calls take no workstation argument, then seeds or inspects the host file through
// driveC while the call names the same file by its Windows path. Reads of the shared settings file
// go mostly through readString, while writes are judged by reading the whole file back, so a
// change to a neighbouring line fails too.
const char* const kIniPath = "C:\\Data\\settings.ini";

// The size is passed on as given, so it must not exceed the 256 bytes of the local buffer. A
// caller that needs the returned count itself passes a pointer for it.
std::string readString(const char* section, const char* key, const char* fallback, DWORD size = 64,
                       DWORD* result = nullptr) {
    char buffer[256];
    // The filler makes bytes the call did not write show up as x in a failed comparison instead of
    // passing for terminators.
    std::memset(buffer, 'x', sizeof buffer);
    DWORD length = GetPrivateProfileStringA(section, key, fallback, buffer, size, kIniPath);
    if (result) *result = length;
    // The returned count decides the length, not the first NUL, because lists of section or key
    // names hold a NUL after each name.
    return std::string(buffer, length);
}

TEST(Win32ProfileStrings, ReadsAsThePlatformDocuments) {
    FreshWorkstation workstation;
    // The same key stands in both sections, spelt differently, so a lookup has to stay within its
    // section. The blanks around names and values are there to be trimmed.
    writeFile(workstation.driveC("Data/settings.ini"),
              "; a comment=not a key\r\n"
              "[Services]\r\n"
              "  Name  =   spaced value   \r\n"
              "Quoted=\"in quotes\"\r\n"
              "Single='single'\r\n"
              "Empty=\r\n"
              "[ Other ]\r\n"
              "name=second section\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* fallback;
        std::string expected;
    };
    // A key that is present but empty gives the empty string, not the default. One pair of quotes,
    // double or single, is taken off, and a null default counts as an empty one.
    const Case cases[] = {
        {"Services", "Name", "-", "spaced value"},
        {"SERVICES", "nAmE", "-", "spaced value"},
        {"Services", "Quoted", "-", "in quotes"},
        {"Services", "Single", "-", "single"},
        {"Services", "Empty", "-", ""},
        {"Other", "name", "-", "second section"},
        {"Services", "Missing", "!@#$%", "!@#$%"},
        {"Missing", "Name", "fallback  ", "fallback"},  // trailing blanks of the default go
        {"Services", "Missing", nullptr, ""},
        {"Services", "; a comment", "-", "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(readString(c.section, c.key, c.fallback), c.expected) << c.key;

    DWORD length = 0;
    // Six bytes hold five characters and the NUL, so "spaced value" is cut to "space".
    EXPECT_EQ(readString("Services", "Name", "-", 6, &length), "space");
    EXPECT_EQ(length, 5u);  // nSize - 1
    // A null section lists the section names: 9 bytes for "Services" with its NUL and 6 for
    // "Other" make 15. The extra NUL that closes the list is not counted.
    EXPECT_EQ(readString(nullptr, nullptr, "-", 64), std::string("Services\0Other\0", 15));
    EXPECT_EQ(readString("Services", nullptr, "-", 64), std::string("Name\0Quoted\0Single\0Empty\0", 25));
    // The count of 10 ends the expected string after the "O": eight letters, a NUL and one more
    // letter.
    EXPECT_EQ(readString(nullptr, nullptr, "-", 12, &length), std::string("Services\0Ot", 10));
    EXPECT_EQ(length, 10u);  // nSize - 2, the last name cut and followed by two NULs

    EXPECT_EQ(readString("Services", "Name", "-"), "spaced value");
    char buffer[8];
    // The default needs exactly the eight bytes available. A missing file still yields the
    // default, and only the last error tells it apart from a missing key.
    EXPECT_EQ(GetPrivateProfileStringA("Services", "Name", "default", buffer, sizeof buffer, "C:\\Data\\none.ini"), 7u);
    EXPECT_STREQ(buffer, "default");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Win32ProfileStrings, WritesTouchOnlyTheLinesTheyMust) {
    struct Case {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // The blank line and the comment before [Two] show where a new entry of [One] goes and how far
    // deleting [One] reaches.
    const std::string crlf =
        "; header\r\n[One]\r\na=1\r\nb = 2\r\n\r\n; about Two\r\n[Two]\r\nc=3\r\n";
    // A null value deletes the key and a null key deletes the section. Replacing "B" leaves the
    // file's own "b = " untouched and swaps only the value. Deleting [One] also takes the blank
    // line and the comment above [Two], since the section runs up to the next header.
    const Case cases[] = {
        {"replaces a value in place", crlf, "one", "B", "20",
         "; header\r\n[One]\r\na=1\r\nb = 20\r\n\r\n; about Two\r\n[Two]\r\nc=3\r\n"},
        {"adds a key after the section's last entry", crlf, "ONE", "new", "x",
         "; header\r\n[One]\r\na=1\r\nb = 2\r\nnew=x\r\n\r\n; about Two\r\n[Two]\r\nc=3\r\n"},
        {"adds a missing section at the end", crlf, "Three", "d", "4", crlf + "[Three]\r\nd=4\r\n"},
        {"deletes a key", crlf, "One", "a", nullptr,
         "; header\r\n[One]\r\nb = 2\r\n\r\n; about Two\r\n[Two]\r\nc=3\r\n"},
        {"deletes a section up to the next", crlf, "one", nullptr, nullptr, "; header\r\n[Two]\r\nc=3\r\n"},
        {"deleting what is missing changes nothing", crlf, "One", "zz", nullptr, crlf},
        {"keeps LF line ends", "[One]\na=1\n", "One", "b", "2", "[One]\na=1\nb=2\n"},
        {"ends an unfinished last line first", "[One]\na=1", "Two", "b", "2", "[One]\na=1\n[Two]\nb=2\n"},
        {"adds to an empty section", "[One]\r\n[Two]\r\n", "One", "k", "v", "[One]\r\nk=v\r\n[Two]\r\n"},
        {"keeps bytes it does not understand", "\xEF\xBB\xBFjunk\r\n[One]\r\n\tx\xE9=\xFF \r\n", "One", "y", "1",
         "\xEF\xBB\xBFjunk\r\n[One]\r\n\tx\xE9=\xFF \r\ny=1\r\n"},
    };
    for (const Case& c : cases) {
        // A new workstation for each row keeps one row's edit out of the next.
        FreshWorkstation workstation;
        writeFile(workstation.driveC("Data/settings.ini"), c.before);
        // Success is expected in the row that deletes a missing key as well.
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, kIniPath)) << c.what;
        EXPECT_EQ(readFile(workstation.driveC("Data/settings.ini")), c.after) << c.what;
    }
}

TEST(Win32ProfileStrings, EntriesWrittenIntoANewSectionFollowInTheOrderWritten) {
    FreshWorkstation workstation;
    const char* const keys[] = {"PR_DISPLAY_NAME", "Sections", "PR_SERVICE_DLL_NAME"};
    writeFile(workstation.driveC("Data/settings.ini"), "[Services]\r\nMSPST MS=Personal Folders\r\n");
    // The first write appends the section, and the later ones must find it and add below its last
    // entry, not directly below its header.
    for (const char* key : keys) ASSERT_TRUE(WritePrivateProfileStringA("MSEMS", key, key, kIniPath));
    EXPECT_EQ(readFile(workstation.driveC("Data/settings.ini")),
              "[Services]\r\nMSPST MS=Personal Folders\r\n[MSEMS]\r\nPR_DISPLAY_NAME=PR_DISPLAY_NAME\r\n"
              "Sections=Sections\r\nPR_SERVICE_DLL_NAME=PR_SERVICE_DLL_NAME\r\n");
}

TEST(Win32ProfileStrings, CreatesAMissingFileButNotAMissingFolderAndRespectsReadOnlyFiles) {
    FreshWorkstation workstation;
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "C:\\Nowhere\\new.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // The folder exists here, so the file is created, with CRLF line ends as there are none to
    // follow.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", "C:\\Windows\\system32\\new.ini"));
    EXPECT_EQ(readFile(workstation.driveC("Windows/system32/new.ini")), "[S]\r\nk=v\r\n");
    // A bare name lies in the Windows folder.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", "bare.ini"));
    EXPECT_EQ(readFile(workstation.driveC("Windows/bare.ini")), "[S]\r\nk=v\r\n");

    ::chmod(workstation.driveC("Windows/bare.ini").c_str(), 0444);
    // The host file's mode makes the write fail, and the old content must survive the attempt.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "changed", "bare.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readFile(workstation.driveC("Windows/bare.ini")), "[S]\r\nk=v\r\n");
}

TEST(Win32ProfileStrings, TheFreshServiceFileHasPersonalFoldersAndNoExchange) {
    FreshWorkstation workstation;
    const char* const serviceFile = "C:\\WINDOWS\\System32\\MAPISVC.INF";  // found whatever the case
    char buffer[256];
    ASSERT_GT(GetPrivateProfileStringA("Services", "MSPST MS", "", buffer, sizeof buffer, serviceFile), 0u);
    // The default has five characters, so a result of 5 means the key was not found.
    EXPECT_EQ(GetPrivateProfileStringA("Services", "MSEMS", "!@#$%", buffer, sizeof buffer, serviceFile), 5u);
    EXPECT_EQ(GetPrivateProfileStringA("MSEMS", nullptr, "", buffer, sizeof buffer, serviceFile), 0u);
    std::string text = readFile(workstation.driveC("Windows/system32/mapisvc.inf"));
    EXPECT_EQ(text.find("MSEMS"), std::string::npos);
    // A text without line ends fails here, because npos + 1 wraps round to 0 and differs from
    // npos.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // CRLF throughout
}

}  // namespace
