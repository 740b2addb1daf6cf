/*
 * Checks fileExists and copyFile, which take Windows paths, against files placed on the emulated
 * drive through host paths. The fixture gives both views of one folder: folder for the host side
 * and at() for the tool's side. Most copies go through copyAndCapture, which returns the result
 * along with the text printed, so that a failure is checked for its message as well as for what it
 * leaves on disk.
 */
#include "tool/file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

struct CopyOutcome {
    bool copied;
    std::string printed;
};

CopyOutcome copyAndCapture(const std::string& source, const std::string& target) {
    testing::internal::CaptureStdout();
    bool copied = copyFile(source, target);
    return {copied, testing::internal::GetCapturedStdout()};
}

class FileUtilsTest : public testing::Test {
protected:
    // Must stay above folder, whose initializer calls it.
    testsupport::FreshWorkstation workstation;
    // C:\files, as the tool names its files.
    fs::path folder = workstation.driveC("files");
    static std::string at(const std::string& name) { return "C:\\files\\" + name; }
};

TEST_F(FileUtilsTest, FileExistsWhenItCanBeOpenedForReading) {
    writeFile(folder / "present.inf", "x");
    EXPECT_TRUE(fileExists(at("present.inf")));
    EXPECT_FALSE(fileExists(at("absent.inf")));
}

TEST_F(FileUtilsTest, WindowsPathsNameFilesOnTheEmulatedDrive) {
    writeFile(workstation.driveC("Temp/a.inf"), "[A]\r\nk=v\r\n");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(copyFile("C:\\Temp\\a.inf", "C:\\Temp\\b.inf"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile(workstation.driveC("Temp/b.inf")), "[A]\r\nk=v\r\n");
}

TEST_F(FileUtilsTest, CopyIsExactAndReplacesTheTarget) {
    // The length is given because the text holds a NUL, at which a plain C string would end: 6
    // bytes, the NUL, 6 letters and 2 more bytes make 15.
    std::string contents("line\r\n\0binary\xff\n", 15);
    contents += std::string(10000, 'z');  // more than one block
    writeFile(folder / "source", contents);
    // The old target is longer than the 10015 bytes copied, so a target that was not truncated
    // would show a tail of 'o'.
    writeFile(folder / "target", std::string(20000, 'o'));
    CopyOutcome outcome = copyAndCapture(at("source"), at("target"));
    EXPECT_TRUE(outcome.copied);
    EXPECT_EQ(outcome.printed, "");
    EXPECT_EQ(readFile(folder / "target"), contents);
}

TEST_F(FileUtilsTest, EmptySourceGivesEmptyTarget) {
    writeFile(folder / "empty", "");
    EXPECT_TRUE(copyAndCapture(at("empty"), at("copy")).copied);
    EXPECT_TRUE(fs::exists(folder / "copy"));
    EXPECT_EQ(fs::file_size(folder / "copy"), 0u);
}

TEST_F(FileUtilsTest, MissingSourceIsReportedAndTheTargetLeftAlone) {
    writeFile(folder / "target", "kept");
    CopyOutcome outcome = copyAndCapture(at("missing"), at("target"));
    EXPECT_FALSE(outcome.copied);
    EXPECT_EQ(outcome.printed, "File " + at("missing") + " does not exist.\n");
    EXPECT_EQ(readFile(folder / "target"), "kept");
}

TEST_F(FileUtilsTest, TargetThatCannotBeCreated) {
    writeFile(folder / "source", "data");
    CopyOutcome outcome = copyAndCapture(at("source"), at("no-such-folder\\copy"));
    EXPECT_FALSE(outcome.copied);
    EXPECT_EQ(outcome.printed, "Cannot write file C:\\files\\no-such-folder\\copy.\n");
}

TEST_F(FileUtilsTest, FailedReadIsNotACopy) {
    // This file opens, but reading its first byte fails.
    fs::create_directories(folder);
    fs::create_symlink("/proc/self/mem", folder / "unreadable.inf");
    CopyOutcome outcome = copyAndCapture(at("unreadable.inf"), at("copy"));
    EXPECT_FALSE(outcome.copied);
    EXPECT_EQ(outcome.printed, "Cannot read file " + at("unreadable.inf") + ".\n");
    // The target must not appear when the very first read fails.
    EXPECT_FALSE(fs::exists(folder / "copy"));
}

// On Linux fopen can open a directory for reading, so a successful open alone does not prove that
// there is a file.
TEST_F(FileUtilsTest, AFolderIsNoFile) {
    fs::create_directories(folder / "folder.inf");
    EXPECT_FALSE(fileExists(at("folder.inf")));
    CopyOutcome outcome = copyAndCapture(at("folder.inf"), at("copy"));
    EXPECT_FALSE(outcome.copied);
    EXPECT_EQ(outcome.printed, "File " + at("folder.inf") + " does not exist.\n");
    EXPECT_FALSE(fs::exists(folder / "copy"));
}

TEST_F(FileUtilsTest, FailedWriteIsNotACopy) {
    writeFile(folder / "source", std::string(100000, 's'));
    // Every write to this device fails for want of space.
    fs::create_symlink("/dev/full", folder / "full");
    CopyOutcome outcome = copyAndCapture(at("source"), at("full"));
    EXPECT_FALSE(outcome.copied);
    EXPECT_EQ(outcome.printed, "Cannot write file " + at("full") + ".\n");
    // symlink_status looks at the link itself, where a plain exists would follow it to the device.
    // The failed copy is expected to remove its target's name, and the next check shows that the
    // device behind the link stays.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "full")));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
