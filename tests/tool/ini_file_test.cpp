/*
 * Checks IniFile's reads and writes of single strings, both against files the test lays down on
 * the emulated drive and against files IniFile creates itself. The limits on value and path length
 * are pinned here too.
 */
#include "tool/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

class IniFileTest : public testing::Test {
protected:
    // Tests that write through IniFile need the folder to be there; writeFile would make it, but
    // they do not call it.
    void SetUp() override { fs::create_directories(workstation.driveC("Temp")); }

    testsupport::FreshWorkstation workstation;
};

TEST_F(IniFileTest, ReadStringGivesTheValueOrTheDefault) {
    writeFile(workstation.driveC("Temp/svc.inf"), "[Services]\r\nMSPST MS=Personal Folders\r\nEmpty=\r\n");
    const struct {
        const char* path;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"C:\\Temp\\svc.inf", "Services", "MSPST MS", "Personal Folders"},
        {"C:\\Temp\\svc.inf", "Services", "Empty", ""},
        {"C:\\Temp\\svc.inf", "Services", "MSEMS", "!@#$%"},
        {"C:\\Temp\\svc.inf", "MSEMS", "PR_DISPLAY_NAME", "!@#$%"},
        {"C:\\Temp\\missing.inf", "Services", "MSPST MS", "!@#$%"},
    };
    // The odd default tells a key that is present but empty, which gives "", from a missing key,
    // section or file.
    for (const auto& c : cases) {
        IniFile file(c.path);
        EXPECT_STREQ(file.readString(c.section, c.key, "!@#$%").get(), c.value) << c.path << " " << c.key;
    }
}

TEST_F(IniFileTest, WriteStringCreatesFileSectionAndKey) {
    IniFile file("C:\\Temp\\new.inf");
    EXPECT_NE(file.writeString("MSEMS", "Providers", "EMS_DSA, EMS_RXP"), 0);
    EXPECT_NE(file.writeString("MSEMS", "Sections", "MSEMS_MSMail_Section"), 0);
    EXPECT_TRUE(fs::exists(workstation.driveC("Temp/new.inf")));
    EXPECT_STREQ(file.readString("MSEMS", "Providers", "").get(), "EMS_DSA, EMS_RXP");
    EXPECT_STREQ(file.readString("MSEMS", "Sections", "").get(), "MSEMS_MSMail_Section");
}

TEST_F(IniFileTest, LongValueComesBackCut) {
    IniFile file("C:\\Temp\\long.inf");
    std::string value(300, 'v');
    ASSERT_NE(file.writeString("S", "k", value.c_str()), 0);
    // Of 300 letters 254 come back, which with the ending NUL make 255 bytes.
    EXPECT_EQ(std::string(file.readString("S", "k", "").get()), std::string(254, 'v'));
}

TEST_F(IniFileTest, PathTooLongForTheBufferIsNeverCut) {
    // The path has 3 + 260 + 4 = 267 characters. The read must give the default and the write 0,
    // its result for failure.
    std::string path = "C:\\" + std::string(260, 'd') + ".inf";
    IniFile file(path);
    EXPECT_STREQ(file.readString("S", "k", "!@#$%").get(), "!@#$%");
    EXPECT_EQ(file.writeString("S", "k", "v"), 0);
    // Cut to the buffer, the path would name C:\ddd...d (251 letters).
    EXPECT_FALSE(fs::exists(workstation.driveC(std::string(251, 'd'))));
}

}  // namespace
