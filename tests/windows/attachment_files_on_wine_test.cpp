// Attachment file names on Wine's file system, an implementation of Windows
// that is not ours: the library writes no DOS device name and no name with a
// character Windows refuses, while CreateFileA straight into a device name
// reports success and keeps nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/windows/wine_test.h"

namespace windowstest {
namespace {

class AttachmentFilesOnWine : public WineTest {
protected:
    void SetUp() override {
        WineTest::SetUp();
        if (stopped()) return;
        wine().install(hostProgram("attachment_files_host.exe"), "C:\\pelmora\\attachment_files_host.exe");
        std::filesystem::create_directories(wine().hostPath("C:\\saved"));
    }

    testsupport::ProcessResult host(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "C:\\pelmora\\attachment_files_host.exe");
        return wine().run(arguments);
    }

    std::vector<std::string> saved() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(wine().hostPath("C:\\saved")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AttachmentFilesOnWine, DeviceNamesAndRefusedCharactersAreNotWritten) {
    testsupport::ProcessResult result =
        host({"C:\\saved\\", "NUL", "com1.txt", "AUX.", "a*b.txt", "same.txt", "Same.txt", "report.pdf. "});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(withLfLineEnds(result.out),
              "NUL: refused\n"
              "com1.txt: refused\n"
              "AUX.: refused\n"
              "a*b.txt: refused\n"
              "same.txt: written as same.txt\n"
              "Same.txt: written as Same (2).txt\n"
              "report.pdf. : written as report.pdf\n");
    EXPECT_EQ(saved(), (std::vector<std::string>{"Same (2).txt", "report.pdf", "same.txt"}));
}

// Why the names are refused: Windows itself takes "NUL" for the device.
TEST_F(AttachmentFilesOnWine, StraightIntoADeviceNameCreateFileReportsSuccessAndKeepsNothing) {
    testsupport::ProcessResult result = host({"--plain", "C:\\saved\\", "NUL", "nul.txt", "a*b.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(withLfLineEnds(result.out),
              "NUL: CreateFileA wrote 16 bytes\n"
              "nul.txt: CreateFileA wrote 20 bytes\n"
              "a*b.txt: CreateFileA error 123\n");
    EXPECT_EQ(saved(), std::vector<std::string>{});
}

}  // namespace
}  // namespace windowstest
