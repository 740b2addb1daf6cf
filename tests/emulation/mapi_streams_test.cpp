/*
 * Tests the emulation's IStream in two settings: memory streams built directly, and files opened
 * through OpenStreamOnFile. A writable memory stream gathers its bytes and passes them to a
 * callback on Commit, whereas a read-only one refuses Write. Reads, writes and CopyTo all start at
 * the stream's current position, so the tests seek before they compare contents.
 */
#include <string>

#include "common/mapi_owners.h"
#include "emulation/core/memory_stream.h"
#include "tests/emulation/mapi_accounting.h"

namespace {

using StreamsTest = EmulatedMapiTest;

// Seek takes its distance as a LARGE_INTEGER, and setting QuadPart fills all 64 bits, negative
// values included.
LARGE_INTEGER offset(LONGLONG value) {
    LARGE_INTEGER move;
    move.QuadPart = value;
    return move;
}

// Goes back to the start first, so the position left by earlier calls does not matter. The small
// chunk forces several reads: "quarterly report" arrives as 7, 7 and 2 bytes. A short read must
// answer S_OK, or its bytes would be dropped.
std::string readAll(IStream* stream) {
    EXPECT_EQ(stream->Seek(offset(0), STREAM_SEEK_SET, nullptr), S_OK);
    std::string contents;
    char chunk[7];
    ULONG read = 0;
    while (stream->Read(chunk, sizeof chunk, &read) == S_OK && read > 0) contents.append(chunk, read);
    return contents;
}

TEST_F(StreamsTest, AMemoryStreamHandsItsContentsOverOnCommit) {
    std::string committed;
    // The callback writes to `committed` by reference, so that string is declared first and
    // outlives the stream.
    MapiObject<IStream> stream(new mapiemu::MemoryStream("", true, [&](const std::string& contents) {
        committed = contents;
        return S_OK;
    }));
    ULONG written = 0;
    ASSERT_EQ(stream->Write("attachment", 10, &written), S_OK);
    EXPECT_EQ(written, 10u);
    ULARGE_INTEGER position;
    // Ten bytes plus 2 puts the position at 12, past the end. Writing there fills the gap with two
    // zero bytes and makes the size 13.
    ASSERT_EQ(stream->Seek(offset(2), STREAM_SEEK_END, &position), S_OK);
    ASSERT_EQ(stream->Write("!", 1, nullptr), S_OK);
    EXPECT_EQ(committed, "") << "nothing leaves the stream before Commit";
    ASSERT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(committed, std::string("attachment\0\0!", 13));

    STATSTG stat;
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 13u);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STREAM));
    EXPECT_EQ(stream->Seek(offset(-1), STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    // 7 is none of the three seek origins.
    EXPECT_EQ(stream->Seek(offset(0), 7, nullptr), STG_E_INVALIDFUNCTION);
}

TEST_F(StreamsTest, CopyToMovesTheBytesFromThePosition) {
    MapiObject<IStream> source(new mapiemu::MemoryStream("0123456789", false));
    MapiObject<IStream> target(new mapiemu::MemoryStream("", true));
    EXPECT_EQ(source->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    ASSERT_EQ(source->Seek(offset(3), STREAM_SEEK_SET, nullptr), S_OK);
    ULARGE_INTEGER everything, read, written;
    // Asks for more than any stream holds, so the copy stops at the source's end: 10 bytes less
    // the 3 skipped gives 7.
    everything.QuadPart = ~0ULL;
    ASSERT_EQ(source->CopyTo(target.get(), everything, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 7u);
    EXPECT_EQ(written.QuadPart, 7u);
    EXPECT_EQ(readAll(target.get()), "3456789");
}

TEST_F(StreamsTest, OpenStreamOnFileReadsAndCreatesWorkstationFiles) {
    // driveC() gives the host's path for the file that MAPI opens as C:\Temp\report.txt.
    testsupport::writeFile(workstation_.driveC("Temp/report.txt"), "quarterly report");
    MapiObject<IStream> reading;
    ASSERT_EQ(OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, STGM_READ, const_cast<LPTSTR>("C:\\Temp\\report.txt"),
                               nullptr, reading.put()),
              S_OK);
    EXPECT_EQ(readAll(reading.get()), "quarterly report");
    EXPECT_EQ(reading->Write("x", 1, nullptr), STG_E_ACCESSDENIED);

    MapiObject<IStream> writing;
    ASSERT_EQ(OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, STGM_CREATE | STGM_READWRITE,
                               const_cast<LPTSTR>("C:\\Temp\\saved.bin"), nullptr, writing.put()),
              S_OK);
    ASSERT_EQ(writing->Write("saved", 5, nullptr), S_OK);
    // The bytes reach the file by way of Commit, so it comes before the stream is released and the
    // file read back.
    ASSERT_EQ(writing->Commit(STGC_DEFAULT), S_OK);
    writing.reset();
    EXPECT_EQ(testsupport::readFile(workstation_.driveC("Temp/saved.bin")), "saved");
}

TEST_F(StreamsTest, OpenStreamOnFileRefusesWhatItCannotOpen) {
    testsupport::writeFile(workstation_.driveC("Temp/report.txt"), "x");
    MapiObject<IStream> stream;
    LPTSTR missing = const_cast<LPTSTR>("C:\\Temp\\missing.txt");
    LPTSTR present = const_cast<LPTSTR>("C:\\Temp\\report.txt");
    EXPECT_EQ(OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, STGM_READ, missing, nullptr, stream.put()),
              MAPI_E_NOT_FOUND);
    // A directory exists but cannot be opened as a stream, so the answer differs from that for a
    // missing file.
    EXPECT_EQ(OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, STGM_READ, const_cast<LPTSTR>("C:\\Temp"), nullptr,
                               stream.put()),
              MAPI_E_NO_ACCESS);
    // Here and in the unknown-flag call below the file is present, so only the bad argument can be
    // the cause.
    EXPECT_EQ(OpenStreamOnFile(nullptr, MAPIFreeBuffer, STGM_READ, present, nullptr, stream.put()),
              MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, STGM_READ, nullptr, nullptr, stream.put()),
              MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(OpenStreamOnFile(MAPIAllocateBuffer, MAPIFreeBuffer, 0x00400000, present, nullptr, stream.put()),
              MAPI_E_UNKNOWN_FLAGS);
    // No refusal left a stream behind.
    EXPECT_FALSE(stream);
}

}  // namespace
