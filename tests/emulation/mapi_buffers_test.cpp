/*
 * Checks the memory rules and property conversions that the emulated MAPI calls rest on. Buffers
 * form trees: pieces hang from a parent and go when it is freed, and a property array with all its
 * strings is one such tree, given back by one MAPIFreeBuffer. PropertyBag and Property turn C++
 * values into these arrays and callers' values back into C++ ones. The tests that count buffers or
 * objects take a reading first and compare differences, so they do not depend on starting from
 * zero.
 */
#include <cstring>

#include "emulation/core/object.h"
#include "emulation/core/properties.h"
#include "tests/emulation/mapi_accounting.h"

namespace {

using BuffersTest = EmulatedMapiTest;

TEST_F(BuffersTest, FreeingTheParentFreesItsLinkedPieces) {
    long before = MapiEmuOutstandingBuffers();
    void* parent = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(16, &parent), S_OK);
    void* piece = nullptr;
    void* pieceOfPiece = nullptr;
    ASSERT_EQ(MAPIAllocateMore(100, parent, &piece), S_OK);
    // Linked to a piece and not to the parent itself. It adds nothing to the count either: three
    // allocations raise it by one, and the single free of the parent brings it back.
    ASSERT_EQ(MAPIAllocateMore(7, piece, &pieceOfPiece), S_OK);
    std::memset(piece, 'x', 100);
    std::memset(pieceOfPiece, 'y', 7);
    EXPECT_EQ(MapiEmuOutstandingBuffers(), before + 1) << "only parents count";

    // A piece is not freed on its own: its parent still owns it.
    EXPECT_NE(MAPIFreeBuffer(piece), 0u);
    EXPECT_EQ(MapiEmuOutstandingBuffers(), before + 1);

    EXPECT_EQ(MAPIFreeBuffer(parent), 0u);
    EXPECT_EQ(MapiEmuOutstandingBuffers(), before);
}

TEST_F(BuffersTest, BadArgumentsAreRefused) {
    EXPECT_EQ(MAPIFreeBuffer(nullptr), 0u);
    EXPECT_EQ(MAPIAllocateBuffer(8, nullptr), MAPI_E_INVALID_PARAMETER);
    // Starts as a non-null value so that the check below shows the failed call cleared it.
    void* piece = reinterpret_cast<void*>(1);
    EXPECT_EQ(MAPIAllocateMore(8, nullptr, &piece), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(piece, nullptr);
    void* empty = nullptr;
    // A zero-byte request still yields a real buffer, which has to be freed like any other.
    ASSERT_EQ(MAPIAllocateBuffer(0, &empty), S_OK);
    EXPECT_NE(empty, nullptr);
    MAPIFreeBuffer(empty);
}

TEST_F(BuffersTest, APlannedAllocationFailureReachesTheCaller) {
    // The planned code is MAPI_E_NOT_ENOUGH_MEMORY, which getProps must pass on unchanged. The
    // caller gets neither a count nor a partly built array.
    workstation_.planFaults("MAPIAllocateMore 0x8007000E 2\n");
    mapiemu::PropertyBag bag;
    bag.set(mapiemu::Property::text(PR_SUBJECT, "one"));
    bag.set(mapiemu::Property::text(PR_BODY, "two"));
    ULONG count = 0;
    LPSPropValue values = nullptr;
    EXPECT_EQ(bag.getProps(nullptr, 0, &count, &values), MAPI_E_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(BuffersTest, LiveObjectsCountCreationAndFinalRelease) {
    struct Probe : mapiemu::ComObject<IUnknown> {
        // Refuses every identifier, yet the query for IUnknown below succeeds, so the base class
        // answers that one without asking here.
        bool supportsInterface(REFIID) const override { return false; }
    };
    long before = MapiEmuLiveObjects();
    auto* probe = new Probe;
    EXPECT_EQ(MapiEmuLiveObjects(), before + 1);
    IUnknown* again = nullptr;
    ASSERT_EQ(probe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
    // The failed query overwrites again with null but does not give back the reference it stood
    // for. The count goes 1 at creation, 2 after the first query, still 2 here, and then 1 and 0
    // through the two releases, so both are made on probe.
    EXPECT_EQ(probe->QueryInterface(IID_IMAPITable, reinterpret_cast<void**>(&again)), E_NOINTERFACE);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(probe->Release(), 1u);
    EXPECT_EQ(MapiEmuLiveObjects(), before + 1);
    EXPECT_EQ(probe->Release(), 0u);
    EXPECT_EQ(MapiEmuLiveObjects(), before);
}

TEST_F(BuffersTest, InterfaceIdentifiersHaveTheirDocumentedValues) {
    const GUID expectedFolder = {0x0002030C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    const GUID expectedStream = {0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    EXPECT_TRUE(mapiemu::sameIid(IID_IMAPIFolder, expectedFolder));
    EXPECT_TRUE(mapiemu::sameIid(IID_IStream, expectedStream));
    EXPECT_EQ(IID_IMAPISession.Data1, 0x00020300u);
    EXPECT_EQ(IID_IProfAdmin.Data1, 0x0002031Cu);
    EXPECT_EQ(IID_IMsgServiceAdmin.Data1, 0x0002031Du);
}

// GetProps over a bag: one MAPI buffer for the whole answer, errors in place
// of missing properties, the stored type for PT_UNSPECIFIED.
TEST_F(BuffersTest, GetPropsAnswersInOneBufferWithErrorsForMissingProperties) {
    mapiemu::PropertyBag bag;
    bag.set(mapiemu::Property::text(PR_SUBJECT, "Quarterly figures"));
    bag.set(mapiemu::Property::integer(PR_MESSAGE_FLAGS, MSGFLAG_READ));
    // The length is explicit because the first byte is zero and a plain C string would come out
    // empty.
    bag.set(mapiemu::Property::binary(PR_ENTRYID, std::string("\0\1\2", 3)));

    // The second tag leaves the type open and must come back as the full PR_MESSAGE_FLAGS tag.
    // PR_BODY was not put in the bag, so position 2 carries the error.
    SizedSPropTagArray(4, tags) = {
        4, {PR_SUBJECT, PROP_TAG(PT_UNSPECIFIED, PROP_ID(PR_MESSAGE_FLAGS)), PR_BODY, PR_ENTRYID}};
    long before = MapiEmuOutstandingBuffers();
    ULONG count = 0;
    LPSPropValue values = nullptr;
    ASSERT_EQ(bag.getProps(reinterpret_cast<LPSPropTagArray>(&tags), 0, &count, &values), MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(MapiEmuOutstandingBuffers(), before + 1);
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(values[0].Value.lpszA, "Quarterly figures");
    EXPECT_EQ(values[1].ulPropTag, PR_MESSAGE_FLAGS);
    EXPECT_EQ(values[1].Value.l, static_cast<LONG>(MSGFLAG_READ));
    EXPECT_EQ(values[2].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_BODY)));
    EXPECT_EQ(values[2].Value.err, MAPI_E_NOT_FOUND);
    ASSERT_EQ(values[3].Value.bin.cb, 3u);
    EXPECT_EQ(values[3].Value.bin.lpb[2], 2);
    MAPIFreeBuffer(values);

    // Null tags ask for everything stored. That gives the three properties set above and nothing
    // missing, hence S_OK this time. The earlier array is freed first because values is
    // overwritten.
    ASSERT_EQ(bag.getProps(nullptr, 0, &count, &values), S_OK);
    EXPECT_EQ(count, 3u);
    MAPIFreeBuffer(values);

    EXPECT_EQ(bag.getProps(nullptr, MAPI_UNICODE, &count, &values), MAPI_E_BAD_CHARWIDTH);
    EXPECT_EQ(bag.getProps(nullptr, 0, nullptr, &values), MAPI_E_INVALID_PARAMETER);
}

TEST_F(BuffersTest, CallersValuesRoundTripThroughProperties) {
    LPSTR texts[] = {const_cast<LPSTR>("one"), const_cast<LPSTR>("two")};
    SPropValue multi{};
    multi.ulPropTag = PROP_TAG(PT_MV_STRING8, 0x6800);
    multi.Value.MVszA.cValues = 2;
    multi.Value.MVszA.lppszA = texts;
    SPropValue time{};
    time.ulPropTag = PR_CLIENT_SUBMIT_TIME;
    // FILETIME lists the low half first, so these two halves combine to 0x0123456789ABCDEF, the
    // value expected in when.time.
    time.Value.ft = {0x89ABCDEF, 0x01234567};
    SPropValue unicode{};
    unicode.ulPropTag = PROP_TAG(PT_UNICODE, 0x0037);

    mapiemu::Property kept;
    ASSERT_TRUE(mapiemu::Property::fromValue(multi, kept));
    EXPECT_EQ(kept.values, (std::vector<std::string>{"one", "two"}));
    mapiemu::Property when;
    ASSERT_TRUE(mapiemu::Property::fromValue(time, when));
    EXPECT_EQ(when.time, 0x0123456789ABCDEFull);
    mapiemu::Property refused;
    // Refused because of its type: 8-bit strings are accepted, PT_UNICODE is not, in line with
    // getProps turning down MAPI_UNICODE.
    EXPECT_FALSE(mapiemu::Property::fromValue(unicode, refused));

    LPSPropValue array = nullptr;
    ASSERT_EQ(mapiemu::allocatePropertyArray({kept, when}, &array), S_OK);
    EXPECT_STREQ(array[0].Value.MVszA.lppszA[1], "two");
    EXPECT_EQ(array[1].Value.ft.dwHighDateTime, 0x01234567u);
    MAPIFreeBuffer(array);
}

}  // namespace
