// Saving, naming and sizing the attachments of a received message, natively,
// so that the sanitizers see the attachment rows, the data buffer and the
// target paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "session/mapi_session.h"
#include "tests/session/bobs_mailbox.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::BobsMailboxTest;
using sessiontest::failureOf;
using sessiontest::Failure;

// A directory is iterated in no fixed order, so the names are sorted to be comparable. Sorting
// goes by character code, which puts "Windows" before "in". Subfolders are listed as well.
std::vector<std::string> filesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using AttachmentsTest = BobsMailboxTest;

TEST_F(AttachmentsTest, SavesTheBytesAndTellsNamesAndSizesInTableOrder) {
    deliver("two-attachments.eml");
    fs::create_directories(workstation.driveC("saved"));
    MapiSession session;
    readInbox(session);

    EXPECT_STREQ(session.getAttachment(0, "C:\\saved\\"), "a.txt;b.pdf");
    EXPECT_EQ(testsupport::readFile(workstation.driveC("saved/a.txt")), "Hello a\n");
    // The length is given because the text contains a zero byte, where a plain literal would end:
    // 13 characters and 4 bytes make 17.
    EXPECT_EQ(testsupport::readFile(workstation.driveC("saved/b.pdf")), std::string("%PDF-1.4 fake\0\1\2\xff", 17));
    std::vector<AttachmentInfo> infos = session.getAttachmentInfo(0);
    // Stops the test before the indexing below could go past the end.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].fileName, "a.txt");
    EXPECT_EQ(infos[0].size, 8);
    EXPECT_EQ(infos[1].fileName, "b.pdf");
    EXPECT_EQ(infos[1].size, 17);
}

TEST_F(AttachmentsTest, NamesFromTheMessageStayInsideTheDirectory) {
    deliver("hostile-names.eml");
    fs::create_directories(workstation.driveC("in/out"));
    MapiSession session;
    readInbox(session);

    Failure failure = failureOf(session, [&] { session.getAttachment(0, "C:\\in\\out\\"); });

    EXPECT_EQ(failure.code, kAttachmentProblem);
    EXPECT_EQ(failure.detail, "Unable to write C:\\in\\out\\C:drive-relative.txt");
    // The one name that cannot be written does not keep the other three from being saved, each
    // under its last path component.
    EXPECT_EQ(filesIn(workstation.driveC("in/out")), (std::vector<std::string>{"absolute.txt", "escape.txt", "evil.exe"}));
    EXPECT_EQ(filesIn(workstation.driveC("in")), std::vector<std::string>{"out"});
    // Together with the check above, this shows that no name climbed out to a parent folder or the
    // drive's root.
    EXPECT_EQ(filesIn(workstation.driveC("")), (std::vector<std::string>{"Windows", "in"}));
}

TEST_F(AttachmentsTest, FileCutShortIsDeletedAndTheOthersSaved) {
    deliver("two-attachments.eml");
    fs::create_directories(workstation.driveC("saved"));
    MapiSession session;
    readInbox(session);
    // Planned only after the inbox is read, so that it strikes while saving.
    workstation.planFaults("WriteFile 0x80070070 1\n");  // ERROR_DISK_FULL while a.txt is written

    Failure failure = failureOf(session, [&] { session.getAttachment(0, "C:\\saved\\"); });

    EXPECT_EQ(failure.code, kAttachmentProblem);
    EXPECT_EQ(failure.detail, "Unable to write C:\\saved\\a.txt");
    // The partly written a.txt is gone, and b.pdf was saved after the failure.
    EXPECT_EQ(filesIn(workstation.driveC("saved")), std::vector<std::string>{"b.pdf"});
}

}  // namespace
