/*
 * Runs the emulation's fault plan, a text file in the workstation directory whose lines hold a
 * call's name, a hexadecimal result and, optionally, which call is to fail. The tests write a plan
 * through workstation_, then call an in-memory table and compare what comes back. Each new plan
 * replaces the one before. The call counters are checked apart from the plan, as is the parser of
 * result codes.
 */
#include <chrono>
#include <thread>

#include "common/mapi_owners.h"
#include "emulation/core/faults.h"
#include "emulation/core/table.h"
#include "mapiemu/accounting.h"
#include "tests/emulation/mapi_accounting.h"

namespace {

class FaultPlanTest : public EmulatedMapiTest {
protected:
    HRESULT rowCount() {
        ULONG count = 0;
        return table_->GetRowCount(0, &count);
    }

    // An empty table is enough: these calls succeed on it unless a plan steps in.
    MapiObject<IMAPITable> table_{mapiemu::Table::fromRows({}, {PR_SUBJECT})};
};

TEST_F(FaultPlanTest, APlannedCallFailsEveryTimeOrOnlyItsNthTime) {
    // Without a number every call fails; with 2 only the second does, so SeekRow gives success,
    // error, success. The 0x prefix may be left out.
    workstation_.planFaults("# planned by the test\n"
         "IMAPITable::GetRowCount 0x8004010F\n"
         "IMAPITable::SeekRow 80040115 2\n");
    EXPECT_EQ(rowCount(), MAPI_E_NOT_FOUND);
    EXPECT_EQ(rowCount(), MAPI_E_NOT_FOUND);
    EXPECT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    EXPECT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), MAPI_E_NETWORK_ERROR);
    EXPECT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    EXPECT_EQ(table_->QueryPosition(nullptr, nullptr, nullptr), MAPI_E_INVALID_PARAMETER) << "other calls go on";

    MapiBuffer<MAPIERROR> error;
    // The record now belongs to QueryPosition's failure, so asking for the older code succeeds
    // with nothing to show.
    ASSERT_EQ(table_->GetLastError(MAPI_E_NOT_FOUND, 0, error.put()), S_OK);
    EXPECT_EQ(error.get(), nullptr) << "a later failure replaced the record";
}

TEST_F(FaultPlanTest, AChangedPlanIsPickedUpAndCountsAfresh) {
    workstation_.planFaults("IMAPITable::SeekRow 80040115 2\n");
    EXPECT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    // One SeekRow has already been made. Were the count carried over, the next would be number 2
    // and miss this line.
    workstation_.planFaults("IMAPITable::SeekRow 0x80040115 1\nIMAPITable::GetRowCount 8004010F\n");
    EXPECT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), MAPI_E_NETWORK_ERROR);
    EXPECT_EQ(rowCount(), MAPI_E_NOT_FOUND);
    std::filesystem::remove(workstation_.root() / "faults");
    EXPECT_EQ(rowCount(), S_OK);
}

TEST_F(FaultPlanTest, MalformedLinesArePassedOver) {
    workstation_.planFaults("IMAPITable::GetRowCount\n"
         "IMAPITable::GetRowCount NOTHEX\n"
         "IMAPITable::GetRowCount 8004010F 0\n"
         "IMAPITable::GetRowCount 8004010F 1 extra\n");
    EXPECT_EQ(rowCount(), S_OK);
}

TEST_F(FaultPlanTest, EveryEnteredCallIsCounted) {
    // Earlier calls in this process may have raised the counter, so only the difference is
    // compared. The second call fails by plan and still counts.
    long before = MapiEmuCallCount("IMAPITable::GetRowCount");
    rowCount();
    workstation_.planFaults("IMAPITable::GetRowCount 8004010F\n");
    rowCount();
    EXPECT_EQ(MapiEmuCallCount("IMAPITable::GetRowCount"), before + 2);
    EXPECT_EQ(MapiEmuCallCount("NoSuchCall"), 0);
}

TEST(FaultResultTest, ParsesHexadecimalResults) {
    HRESULT result = 0;
    EXPECT_TRUE(mapiemu::parseFaultResult("0x80040111", result));
    EXPECT_EQ(result, MAPI_E_LOGON_FAILED);
    EXPECT_TRUE(mapiemu::parseFaultResult("40380", result));
    EXPECT_EQ(result, MAPI_W_ERRORS_RETURNED);
    // Nine digits do not fit a 32-bit result, and a prefix alone has no digits.
    for (const char* bad : {"", "0x", "123456789", "-1", "0xZZ", "MAPI_E_NOT_FOUND"})
        EXPECT_FALSE(mapiemu::parseFaultResult(bad, result)) << bad;
}

}  // namespace
