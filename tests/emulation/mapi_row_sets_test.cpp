/*
 * Checks the MAPI helper functions that work on whole tables and single properties:
 * HrQueryAllRows, FreeProws, UlRelease and HrGetOneProp. The table tests share a generated table
 * whose row number is also its PR_ROWID, so an expected row can be worked out from its index. The
 * property test uses a small object that answers from a property bag, where one property can be
 * stored as an error.
 */
#include <string>
#include <vector>

#include "common/mapi_owners.h"
#include "emulation/core/table.h"
#include "tests/emulation/mapi_accounting.h"
#include "tests/support/fake_prop_object.h"

namespace {

using mapiemu::Property;
using mapiemu::PropertyBag;

class RowSetsTest : public EmulatedMapiTest {
protected:
    void SetUp() override {
        EmulatedMapiTest::SetUp();
        std::vector<PropertyBag> rows;
        for (int i = 0; i < 1200; ++i) {
            PropertyBag row;
            row.set(Property::integer(PR_ROWID, i));
            row.set(Property::text(PR_SUBJECT, "message " + std::to_string(i)));
            rows.push_back(std::move(row));
        }
        table_.reset(mapiemu::Table::fromRows(std::move(rows), {PR_ROWID, PR_SUBJECT}));
    }
    void TearDown() override {
        table_.reset();
        EmulatedMapiTest::TearDown();
    }

    MapiObject<IMAPITable> table_;
};

TEST_F(RowSetsTest, HrQueryAllRowsReadsEveryRowFromTheStart) {
    // Leaves the position behind the last row; a helper that read on from there would return
    // nothing.
    ASSERT_EQ(table_->SeekRow(BOOKMARK_END, 0, nullptr), S_OK);
    RowSet rows;
    ASSERT_EQ(HrQueryAllRows(table_.get(), nullptr, nullptr, nullptr, 0, rows.put()), S_OK);
    ASSERT_EQ(rows.count(), 1200u);
    EXPECT_EQ(rows[0].lpProps[0].Value.l, 0);
    EXPECT_EQ(rows[1199].lpProps[0].Value.l, 1199);
}

TEST_F(RowSetsTest, HrQueryAllRowsAppliesColumnsRestrictionAndOrder) {
    SizedSPropTagArray(1, columns) = {1, {PR_SUBJECT}};
    SPropValue limit{PR_ROWID, 0, {}};
    limit.Value.l = 3;
    SRestriction below{RES_PROPERTY, {}};
    // The relation keeps row IDs below 3, that is 0, 1 and 2, and descending order puts "message
    // 2" first. PR_ROWID is not among the columns asked for, yet it can still filter and sort.
    below.res.resProperty = {RELOP_LT, PR_ROWID, &limit};
    SSortOrderSet descending{1, 0, 0, {{PR_ROWID, TABLE_SORT_DESCEND}}};
    RowSet rows;
    ASSERT_EQ(HrQueryAllRows(table_.get(), reinterpret_cast<LPSPropTagArray>(&columns), &below, &descending, 0,
                             rows.put()),
              S_OK);
    ASSERT_EQ(rows.count(), 3u);
    EXPECT_EQ(rows[0].cValues, 1u);
    EXPECT_STREQ(rows[0].lpProps[0].Value.lpszA, "message 2");
    EXPECT_STREQ(rows[2].lpProps[0].Value.lpszA, "message 0");
}

TEST_F(RowSetsTest, HrQueryAllRowsRefusesMoreRowsThanTheLimit) {
    RowSet rows;
    // The limit is inclusive: 1200 rows exceed 1199 but fit 1200. A limit of 0, as in the other
    // tests, means none.
    EXPECT_EQ(HrQueryAllRows(table_.get(), nullptr, nullptr, nullptr, 1199, rows.put()), MAPI_E_TABLE_TOO_BIG);
    EXPECT_FALSE(rows);
    ASSERT_EQ(HrQueryAllRows(table_.get(), nullptr, nullptr, nullptr, 1200, rows.put()), S_OK);
    EXPECT_EQ(rows.count(), 1200u);
    EXPECT_EQ(HrQueryAllRows(nullptr, nullptr, nullptr, nullptr, 0, rows.put()), MAPI_E_INVALID_PARAMETER);
}

TEST_F(RowSetsTest, APlannedWarningStillDeliversTheRows) {
    // The top bit of this code is clear, which makes it a warning and not a failure, so the caller
    // still receives rows it must free.
    workstation_.planFaults("HrQueryAllRows 0x00040380\n");
    RowSet rows;
    EXPECT_EQ(HrQueryAllRows(table_.get(), nullptr, nullptr, nullptr, 0, rows.put()), MAPI_W_ERRORS_RETURNED);
    EXPECT_EQ(rows.count(), 1200u);
}

TEST_F(RowSetsTest, FreeProwsAndUlReleaseTakeNothing) {
    FreeProws(nullptr);
    EXPECT_EQ(UlRelease(nullptr), 0u);
    // The extra reference takes the count to 2, and UlRelease reports the 1 that table_ still
    // holds.
    table_->AddRef();
    EXPECT_EQ(UlRelease(table_.get()), 1u);
}

// An object whose GetProps answers from a bag, as the message side's do.
class BagObject : public fakes::FakePropObject<IMAPIProp> {
public:
    explicit BagObject(PropertyBag bag) : bag_(std::move(bag)) {}
    HRESULT GetProps(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) override {
        return bag_.getProps(tags, flags, count, values);
    }

protected:
    bool supportsInterface(REFIID riid) const override { return mapiemu::sameIid(riid, IID_IMAPIProp); }

private:
    PropertyBag bag_;
};

TEST_F(RowSetsTest, HrGetOnePropAnswersTheErrorOfAPropertyThatCannotBeGiven) {
    PropertyBag bag;
    bag.set(Property::text(PR_SUBJECT, "Hello"));
    // Stored by property ID alone, because an entry that holds an error has no value of the
    // property's usual type.
    bag.set(Property::error(PROP_ID(PR_BODY), MAPI_E_NOT_ENOUGH_MEMORY));
    MapiObject<IMAPIProp> object(new BagObject(std::move(bag)));

    MapiBuffer<SPropValue> value;
    ASSERT_EQ(HrGetOneProp(object.get(), PR_SUBJECT, value.put()), S_OK);
    EXPECT_STREQ(value->Value.lpszA, "Hello");
    // The buffer from the call before is gone and the failed call puts nothing in its place.
    EXPECT_EQ(HrGetOneProp(object.get(), PR_DISPLAY_TO, value.put()), MAPI_E_NOT_FOUND);
    EXPECT_FALSE(value);
    // The stored error comes through as it is, distinct from the MAPI_E_NOT_FOUND of a property
    // that is absent.
    EXPECT_EQ(HrGetOneProp(object.get(), PR_BODY, value.put()), MAPI_E_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(HrGetOneProp(nullptr, PR_BODY, value.put()), MAPI_E_INVALID_PARAMETER);
}

}  // namespace
