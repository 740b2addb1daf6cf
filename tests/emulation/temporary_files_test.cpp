// Temporary files: what a dead writer left goes at the next write of the same
// folder; a file a live writer holds stays.
#include "emulation/core/temporary_files.h"

#include <gtest/gtest.h>

#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;

TEST(TemporaryFilesTest, TheNextWriterRemovesLeftoversButNoFileBeingWritten) {
    testsupport::FreshWorkstation workstation;
    fs::path folder = workstation.root() / "tmp";
    // Written without a TemporaryFile, so no live writer holds it.
    testsupport::writeFile(folder / "left-by-a-dead-writer", "half a message");

    std::optional<mapiemu::TemporaryFile> writing = mapiemu::TemporaryFile::create(folder, "being-written");
    ASSERT_TRUE(writing);
    // Creating a file is what sweeps the folder; there is no separate cleanup call.
    EXPECT_FALSE(fs::exists(folder / "left-by-a-dead-writer"));
    // This second sweep meets a file whose writer is still alive and must pass over it.
    std::optional<mapiemu::TemporaryFile> another = mapiemu::TemporaryFile::create(folder, "another");
    ASSERT_TRUE(another);
    EXPECT_TRUE(fs::exists(folder / "being-written")) << "held by its writer";
    EXPECT_FALSE(mapiemu::TemporaryFile::create(folder, "being-written")) << "names are taken exclusively";

    ASSERT_TRUE(writing->write("a whole message"));
    ASSERT_TRUE(writing->renameTo(workstation.root() / "message"));
    EXPECT_EQ(testsupport::readFile(workstation.root() / "message"), "a whole message");
    // The first file has left the folder through its rename, so destroying the second writer must
    // leave the folder empty.
    another.reset();
    EXPECT_TRUE(fs::is_empty(folder)) << "a writer that gives up removes its file";
}

}  // namespace
